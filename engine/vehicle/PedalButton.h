#pragma once
// An on-screen pedal (gas, brake, or a steering button): its pressed amount rises from 0 towards 1
// while a finger (or its key) holds it and falls back after release, at the settings' rates; hidden
// or disabled it reads 0 at once. Under a group that hides the controls (Controls::TakesInput) it
// takes no finger or key, lets go of those holding it and reads 0.

#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiBehaviour.h"

#include <string>
#include <vector>

class PedalButton : public UiBehaviour, public PointerHandler {
public:
    PedalButton() : UiBehaviour(Kind::Other) {}

    std::string key;  // desktop stand-in key; "" = none

    static void Describe(TypeInfo<PedalButton>& t);

    float Value() const;  // 0..1; 0 while hidden
    bool IsHeld() const;

    PointerHandler* Pointer() override { return this; }
    bool AcceptsPointer() const override;
    bool Shown() const override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool inside) override;
    void OnPointerCancel(int pointerId) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Let(int pointerId);

    std::vector<int> pointers;  // fingers holding it
    float amount = 0;
};
