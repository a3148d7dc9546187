#pragma once
// A kit button: held while a finger (or its key) is down on it, with a release event. A button
// that is not live, or does not take input (Controls::TakesInput), is never held and reports no
// release.

#include "engine/core/Listeners.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiBehaviour.h"

#include <functional>
#include <string>
#include <vector>

class ControlButton : public UiBehaviour, public PointerHandler {
public:
    ControlButton() : UiBehaviour(Kind::Other) {}

    std::string buttonName;  // for Controls::GetButton; "" = none
    bool live = true;
    std::string key;          // desktop stand-in key; "" = none
    std::string onReleaseOp;  // sent to its own object on release; "" = none

    static void Describe(TypeInfo<ControlButton>& t);

    void SetLive(bool on);  // going dead lets go without a release
    bool IsPressed() const;
    int AddReleaseListener(std::function<void()> fn);  // an id for RemoveReleaseListener
    void RemoveReleaseListener(int id);

    PointerHandler* Pointer() override { return this; }
    bool AcceptsPointer() const override;
    bool Shown() const override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool inside) override;
    void OnPointerCancel(int pointerId) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Controls;
    void KeyState(bool down);  // from the frame start
    void LetGo();              // every finger and the key, without a release
    void Release();
    Listeners listeners;
    std::vector<int> pointers;  // fingers holding it
    bool keyHeld = false;
    bool keyWasDown = false;
};
