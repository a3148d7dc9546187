#pragma once
// A fixed on-screen stick: a press inside it and a drag from its centre give two axes in -1..1
// (right and up positive); lifting returns them to 0. WASD stand in on the desktop.

#include "engine/controls/AxisSource.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

#include <string>

class MovementStick : public UiBehaviour, public PointerHandler, public AxisSource {
public:
    MovementStick() : UiBehaviour(Kind::Other) {}

    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float range = 0;          // reference pixels of drag for a full deflection; 0 = half its width
    Ref<RectTransform> knob;  // moved with the finger, if set
    std::string keyUp = "W", keyDown = "S", keyLeft = "A", keyRight = "D";

    static void Describe(TypeInfo<MovementStick>& t);

    Vec2 Value() const;  // the stick's own deflection, keys not included

    PointerHandler* Pointer() override { return this; }
    bool AcceptsPointer() const override;
    bool Shown() const override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerMove(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool inside) override;
    void OnPointerCancel(int pointerId) override;
    bool Axis(std::string_view name, float& value) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Controls;
    void Follow(const PointerEvent& e);
    void Center();
    int pointer = -1;
    Vec2 value{0};
};
