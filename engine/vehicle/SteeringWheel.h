#pragma once
// An on-screen steering wheel: a finger turns it by dragging round its middle, up to maxAngle either
// way; let go, it turns back to the middle at returnSpeed. Its value is the angle as a share of
// maxAngle, -1 (left) .. 1 (right); hidden or disabled it reads 0 at once. Under a group that hides
// the controls (Controls::TakesInput) it takes no finger, lets go of the one turning it and reads 0. The pieces
// of its picture (`turning`) are carried round its middle and turned by the angle about their own
// pivots, so a wheel picture centred on it turns as the finger does.

#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiBehaviour.h"

#include <vector>

class SteeringWheel : public UiBehaviour, public PointerHandler {
public:
    SteeringWheel() : UiBehaviour(Kind::Other) {}

    float maxAngle = 180;                  // degrees either way
    float returnSpeed = 400;               // degrees per second back to the middle after release
    std::vector<Ref<GameObject>> turning;  // pieces of the picture, carried round the middle and turned by the angle

    static void Describe(TypeInfo<SteeringWheel>& t);

    float Value() const;  // -1..1; 0 while hidden
    float Angle() const { return angle; }

    PointerHandler* Pointer() override { return this; }
    bool AcceptsPointer() const override;
    bool Shown() const override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerMove(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool inside) override;
    void OnPointerCancel(int pointerId) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    Vec2 Middle() const;  // on the screen, pixels y down

    int pointer = -1;        // the finger turning it
    Vec2 last{0};            // where that finger was, pixels
    float angle = 0;         // degrees, positive to the right
    float shownAngle = 0;    // the angle the picture was last turned to
    std::vector<Vec3> rest;  // the pieces' places at angle 0, taken at the first turn
};
