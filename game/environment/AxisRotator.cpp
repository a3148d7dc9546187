/*
 * Start hands the whole motion to one endless tween, so nothing here runs per frame and changing
 * the fields afterwards has no effect.
 */
#include "game/environment/AxisRotator.h"

#include "engine/core/FieldCodecs.h"
#include "engine/tween/Tweens.h"

#include <cmath>

template <>
struct EnumNames<RotationAxis> {
    static constexpr EnumName<RotationAxis> values[] = {
        {RotationAxis::x, "x"}, {RotationAxis::y, "y"}, {RotationAxis::z, "z"}};
};

void AxisRotator::Describe(TypeInfo<AxisRotator>& t)
{
    t.Field("rotationAxis", &AxisRotator::rotationAxis).Field("rotateSpeed", &AxisRotator::rotateSpeed);
}

void AxisRotator::Start()
{
    go = &gameObject();
    if (rotateSpeed == 0 || !std::isfinite(rotateSpeed)) return;  // standing still
    Vec3 axis(0);
    axis[int(rotationAxis)] = 1;
    const float turn = rotateSpeed > 0 ? 360.0f : -360.0f;  // a negative speed turns the other way
    // One loop is one full turn and lasts 1 / |rotateSpeed| seconds: a speed of -0.5 turns -360
    // degrees in 2 s, over and over.
    Tweens::RotateBy(go->transform(), axis, turn, 1 / std::abs(rotateSpeed), Space::Self)
        .SetEase(Ease::Linear)
        .SetLoops(0);
}
