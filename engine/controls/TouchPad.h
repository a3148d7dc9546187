#pragma once
// A touch area whose drag feeds two axes with the distance moved each frame, in reference pixels
// times sensitivity (right and up positive). Arrow keys stand in at keyRate per second.

#include "engine/controls/AxisSource.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiBehaviour.h"

#include <string>

class TouchPad : public UiBehaviour, public PointerHandler, public AxisSource {
public:
    TouchPad() : UiBehaviour(Kind::Other) {}

    std::string xAxis = "MouseX";
    std::string yAxis = "MouseY";
    float sensitivity = 1;  // axis units per reference pixel dragged
    float keyRate = 600;    // axis units per second of real time while a key is held
    std::string keyUp = "Up", keyDown = "Down", keyLeft = "Left", keyRight = "Right";

    static void Describe(TypeInfo<TouchPad>& t);

    Vec2 FrameValue() const { return frame; }  // this frame's drag and keys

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
    void BeginFrame(float realDt);
    int pointer = -1;
    Vec2 pending{0};  // dragged since the frame began
    Vec2 frame{0};
};
