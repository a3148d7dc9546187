/*
 * Each physics step looks for ground with a downward ray and freezes or frees the body by the
 * result. The holding flag marks a freeze made here, so a body that was already kinematic is left
 * alone.
 */
#include "game/flow/GroundHold.h"

#include "engine/core/FieldCodecs.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace {
constexpr float kAtRest = 1;  // metres per second
}

void GroundHold::Describe(TypeInfo<GroundHold>& t)
{
    t.Field("rayStart", &GroundHold::rayStart).Field("reach", &GroundHold::reach);
}

void GroundHold::Start() { body = GetComponent<Rigidbody>(); }

void GroundHold::FixedUpdate()
{
    Rigidbody* b = body.Get();
    if (!b) return;
    RaycastHit hit;
    // With 0.3 and 5 the ray is 5.3 long and ends 5 below the origin.
    const bool ground = Physics::Raycast(transform().Position() + Vec3(0, rayStart, 0), Vec3(0, -1, 0), hit,
                                         rayStart + reach, Physics::AllLayers, QueryTriggerInteraction::Ignore);
    if (ground) {
        Release();
    } else if (!holding && !b->isKinematic && glm::length(b->velocity()) < kAtRest) {
        b->SetVelocity(Vec3(0));
        b->SetAngularVelocity(Vec3(0));
        b->isKinematic = true;
        holding = true;
    }
}

// FixedUpdate does not run while disabled, so the body would otherwise stay frozen.
void GroundHold::OnDisable() { Release(); }

void GroundHold::Release()
{
    if (!holding) return;
    holding = false;
    if (Rigidbody* b = body.Get()) b->isKinematic = false;
}
