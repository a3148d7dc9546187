/*
 * Turns one finger's offset from the stick's centre into a deflection inside the unit circle, and
 * moves the knob to match. Press and move events from the holding finger go through Follow;
 * lifting, cancelling, disabling or losing input goes through Center. Axis adds the keys only when
 * read, so they never move the knob.
 */
#include "engine/controls/MovementStick.h"

#include "engine/controls/Controls.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

#include <algorithm>

void MovementStick::Describe(TypeInfo<MovementStick>& t)
{
    t.Field("horizontalAxis", &MovementStick::horizontalAxis)
        .Field("verticalAxis", &MovementStick::verticalAxis)
        .Field("range", &MovementStick::range)
        .Field("knob", &MovementStick::knob)
        .Field("keyUp", &MovementStick::keyUp)
        .Field("keyDown", &MovementStick::keyDown)
        .Field("keyLeft", &MovementStick::keyLeft)
        .Field("keyRight", &MovementStick::keyRight);
}

// Reads 0 as soon as input is refused, before the next frame start centres the stick.
Vec2 MovementStick::Value() const { return AcceptsPointer() ? value : Vec2(0); }
bool MovementStick::AcceptsPointer() const { return Controls::TakesInput(*this); }
bool MovementStick::Shown() const { return Controls::Shows(*this); }

void MovementStick::Follow(const PointerEvent& e)
{
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    UiRect r = rt->ScreenRect();
    Vec2 center(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    // With range 50 and canvasScale 2 the reach is 100 screen pixels. A finger 60 right and 80
    // below the centre gives (0.6, -0.8), and the knob goes to (30, 40) in reference pixels.
    float reach = (range > 0 ? range * e.canvasScale : r.w * 0.5f);
    if (reach <= 0) return;
    Vec2 d = (e.position - center) / reach;
    d.y = -d.y;  // screen y runs down; up is positive
    // Limits the length, not each axis, so a full diagonal drag gives about 0.71 on both.
    if (float len = glm::length(d); len > 1) d /= len;
    value = d;
    if (RectTransform* k = knob.Get()) {
        Vec3 p = k->transform().LocalPosition();
        float refReach = reach / std::max(e.canvasScale, 1e-6f);
        k->transform().SetLocalPosition(Vec3(d.x * refReach, -d.y * refReach, p.z));
    }
}

void MovementStick::Center()
{
    pointer = -1;
    value = Vec2(0);
    if (RectTransform* k = knob.Get()) {
        Vec3 p = k->transform().LocalPosition();
        k->transform().SetLocalPosition(Vec3(0, 0, p.z));
    }
}

void MovementStick::OnPointerDown(const PointerEvent& e)
{
    // The first finger keeps the stick; others are ignored until it is let go.
    if ((pointer >= 0 && pointer != e.pointerId) || !AcceptsPointer()) return;
    pointer = e.pointerId;
    Follow(e);
}

void MovementStick::OnPointerMove(const PointerEvent& e)
{
    if (e.pointerId == pointer) Follow(e);
}

void MovementStick::OnPointerUp(const PointerEvent& e, bool)
{
    if (e.pointerId == pointer) Center();
}

void MovementStick::OnPointerCancel(int pointerId)
{
    if (pointerId == pointer) Center();
}

bool MovementStick::Axis(std::string_view name, float& out) const
{
    // If both axes carry the same name, the horizontal one answers.
    int which = name == horizontalAxis ? 0 : name == verticalAxis ? 1 : -1;
    if (which < 0 || !AcceptsPointer()) return false;
    float keys = which == 0 ? float(Controls::IsKeyDown(keyRight)) - float(Controls::IsKeyDown(keyLeft))
                            : float(Controls::IsKeyDown(keyUp)) - float(Controls::IsKeyDown(keyDown));
    // A drag of 0.6 plus the right key makes 1.6, cut to 1. Opposite keys cancel out.
    out = std::clamp(value[which] + keys, -1.0f, 1.0f);
    return true;
}

void MovementStick::OnEnable() { Controls::AddSource(this); }

void MovementStick::OnDisable()
{
    Controls::RemoveSource(this);
    Center();
}
