#include "game/flow/GroundHold.h"

#include "engine/core/FieldCodecs.h"
#include "engine/physics/Collider.h"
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
    const Vec3 at = transform().Position();
    const bool ground = Physics::Raycast(at + Vec3(0, rayStart, 0), Vec3(0, -1, 0), hit, rayStart + reach,
                                         Physics::AllLayers, QueryTriggerInteraction::Ignore, b->BodyCollider());
    if (ground) {
        // Held without ground, the body may rest below where the ground then came in: let go
        // there it would stick in the ground, or never find it under itself again.
        if (holding && hit.point.y > at.y) transform().SetPosition(Vec3(at.x, hit.point.y, at.z));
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
