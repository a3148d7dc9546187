/*
 * Gathers one finger's drag in pending as events arrive, then moves it to frame at the frame
 * start, so every read within a frame sees the same amount. Keys are added at that same step, and
 * Axis only reports the result.
 */
#include "engine/controls/TouchPad.h"

#include "engine/controls/Controls.h"
#include "engine/core/FieldCodecs.h"

#include <algorithm>

void TouchPad::Describe(TypeInfo<TouchPad>& t)
{
    t.Field("xAxis", &TouchPad::xAxis)
        .Field("yAxis", &TouchPad::yAxis)
        .Field("sensitivity", &TouchPad::sensitivity)
        .Field("keyRate", &TouchPad::keyRate)
        .Field("keyUp", &TouchPad::keyUp)
        .Field("keyDown", &TouchPad::keyDown)
        .Field("keyLeft", &TouchPad::keyLeft)
        .Field("keyRight", &TouchPad::keyRight);
}

bool TouchPad::AcceptsPointer() const { return Controls::TakesInput(*this); }
bool TouchPad::Shown() const { return Controls::Shows(*this); }

void TouchPad::OnPointerDown(const PointerEvent& e)
{
    if (pointer < 0 && AcceptsPointer()) pointer = e.pointerId;
}

void TouchPad::OnPointerMove(const PointerEvent& e)
{
    if (e.pointerId != pointer) return;
    // At canvasScale 2 and sensitivity 1, a move of 30 right and 10 down adds (15, -5).
    Vec2 d = e.delta / std::max(e.canvasScale, 1e-6f);
    pending += Vec2(d.x, -d.y) * sensitivity;
}

void TouchPad::OnPointerUp(const PointerEvent& e, bool)
{
    if (e.pointerId != pointer) return;
    // Counts the lift's own last movement; this must come before pointer is reset, or
    // OnPointerMove would ignore it.
    OnPointerMove(e);
    pointer = -1;
}

void TouchPad::OnPointerCancel(int pointerId)
{
    if (pointerId == pointer) pointer = -1;
}

void TouchPad::BeginFrame(float realDt)
{
    if (!AcceptsPointer()) {
        pointer = -1;
        // Drops undelivered drag, so it can't jump out when the pad takes input again.
        pending = frame = Vec2(0);
        return;
    }
    frame = pending;
    pending = Vec2(0);
    Vec2 keys(float(Controls::IsKeyDown(keyRight)) - float(Controls::IsKeyDown(keyLeft)),
              float(Controls::IsKeyDown(keyUp)) - float(Controls::IsKeyDown(keyDown)));
    // Sensitivity doesn't apply to keys: at keyRate 600, a 0.02 second frame adds 12.
    frame += keys * keyRate * realDt;
}

bool TouchPad::Axis(std::string_view name, float& out) const
{
    int which = name == xAxis ? 0 : name == yAxis ? 1 : -1;
    if (which < 0 || !AcceptsPointer()) return false;
    out = frame[which];
    return true;
}

void TouchPad::OnEnable() { Controls::AddSource(this); }

void TouchPad::OnDisable()
{
    Controls::RemoveSource(this);
    pointer = -1;
    pending = frame = Vec2(0);
}
