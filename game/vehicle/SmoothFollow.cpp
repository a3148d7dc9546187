/*
 * Moves the current heading and height a damped step towards the target's, then places the object
 * from them and aims it. Both are read back from the transform each frame, so no other state is
 * kept.
 */
#include "game/vehicle/SmoothFollow.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

void SmoothFollow::Describe(TypeInfo<SmoothFollow>& t)
{
    t.Field("target", &SmoothFollow::target)
        .Field("distance", &SmoothFollow::distance)
        .Field("height", &SmoothFollow::height)
        .Field("rotationDamping", &SmoothFollow::rotationDamping)
        .Field("heightDamping", &SmoothFollow::heightDamping);
}

float SmoothFollow::ShorterTurn(float from, float to) { return DeltaAngle(from, to); }

void SmoothFollow::LateUpdate()
{
    GameObject* t = target.Get();
    if (!t) return;
    const Transform& aim = t->transform();
    const float wantedAngle = aim.Heading();
    const float wantedHeight = aim.Position().y + height;
    float angle = transform().Heading();
    float y = transform().Position().y;
    // From 350 to 10 degrees the turn is +20, not -340. Damping 3 over 0.02 s covers 6% of it; the
    // clamp prevents overshoot on long frames.
    angle += ShorterTurn(angle, wantedAngle) * std::clamp(rotationDamping * Time::deltaTime, 0.0f, 1.0f);
    y += (wantedHeight - y) * std::clamp(heightDamping * Time::deltaTime, 0.0f, 1.0f);
    Vec3 p = aim.Position() - QuatEuler(0, angle, 0) * Vec3(0, 0, 1) * distance;
    // The damped height replaces the target's, so distance is measured horizontally.
    p.y = y;
    transform().SetPosition(p);
    transform().LookAt(aim.Position());
}
