#include "engine/physics/Collider.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

void Collider::Describe(TypeInfo<Collider>& t)
{
    t.Field("isTrigger", &Collider::isTrigger);
    t.Field("center", &Collider::center);
    t.Field("friction", &Collider::friction);
    t.Field("bounciness", &Collider::bounciness);
}

Rigidbody* Collider::attachedRigidbody() const
{
    if (IsCharacter()) return nullptr;
    Rigidbody* rb = GetComponent<Rigidbody>();
    return rb && rb->IsActiveAndEnabled() ? rb : nullptr;
}

ColliderId Collider::Id() const
{
    // Without this, a collider enabled a moment ago would still report an empty id.
    Physics::Flush();
    return id;
}

void Collider::OnEnable() { Physics::Add(this); }

void Collider::OnDisable() { Physics::Remove(this); }

// Slot 3 with generation 7 gives 3 << 32 | 7; Physics::Find takes the two halves apart again.
uint64_t Collider::UserId() const { return (uint64_t(Slot()) << 32) | Generation(); }

void Collider::Pose(Vec3& position, Quat& rotation) const
{
    position = transform().Position();
    rotation = transform().Rotation();
}

ColliderId Collider::AddToWorld(uint64_t userId, std::string& problem)
{
    const Vec3 scale = transform().LossyScale();
    ColliderDesc d;
    if (!BuildShape(d.shape, scale, problem)) return {};
    d.center = center.Get() * scale;
    d.userId = userId;
    d.layer = gameObject().layer;
    d.isTrigger = isTrigger;
    d.friction = friction;
    d.restitution = bounciness;
    Pose(placedPosition, placedRotation);
    return Physics::World().AddCollider(d, placedPosition, placedRotation);
}

void Collider::Leave()
{
    if (id && Physics::Installed()) Physics::World().RemoveCollider(id);
    id = {};
    binding = Binding::None;
    boundBody = nullptr;
}

// Only colliders in the service's list are in (or waiting for) the world; any other picks the
// value up when it enters.
void NoteColliderField(Collider& c)
{
    if (c.listIndex >= 0 && Physics::Installed()) Physics::MarkDirty(c, false);
}

// Brings the world's copy of this collider up to date with its fields, its object's layer and,
// with poses, its object's transform. Changes the world has no setter for rebuild the collider,
// which starts its overlaps over.
bool Collider::Sync(bool poses)
{
    PhysicsWorld& world = Physics::World();
    // Most colliders (trunks, rocks, walls) never move: their pose and scale are only worked out
    // again when their transform, or one above it, has changed.
    const uint64_t stamp = transform().WorldChangeStamp();
    const bool moved = stamp != appliedStamp;
    const Vec3 scale = moved ? transform().LossyScale() : appliedScale;
    const ShapeKey key = Key(scale);
    const Vec3 scaledCenter = center.Get() * scale;
    const int layer = gameObject().layer;
    const bool rebuild = key != appliedKey || scaledCenter != appliedCenter || friction != appliedFriction ||
                         bounciness != appliedBounciness;
    if (!rebuild) keyScale = scale;
    if (id && rebuild) {
        Leave();
        pending = true;
    }
    if (!id) {
        if (!pending || (failed && !rebuild && layer == appliedLayer)) return false;
        appliedKey = key;
        keyScale = scale;
        appliedCenter = scaledCenter;
        appliedFriction = friction;
        appliedBounciness = bounciness;
        appliedLayer = layer;
        appliedTrigger = isTrigger;
        std::string problem;
        if (layer < 0 || layer > 31) problem = "the object's layer must be within 0..31, got " + std::to_string(layer);
        else id = AddToWorld(UserId(), problem);
        failed = !id;
        if (failed) {
            // The world names its own reasons; ours name the object.
            if (!problem.empty())
                Log::Error("Physics: " + (Type() ? Type()->name : std::string("Collider")) + " on \"" +
                           gameObject().name + "\": " + problem);
            return false;
        }
        pending = false;
        return true;
    }
    if (layer != appliedLayer) {
        appliedLayer = layer;
        if (layer < 0 || layer > 31)
            Log::Error("Physics: \"" + gameObject().name + "\" has layer " + std::to_string(layer) +
                       ", outside 0..31; its colliders keep their layer");
        else world.SetLayer(id, layer);
    }
    if (!IsCharacter() && isTrigger != appliedTrigger) {
        appliedTrigger = isTrigger;
        world.SetTrigger(id, isTrigger);
    }
    if (!poses) return false;
    if (binding == Binding::Body)
        if (Rigidbody* rb = boundBody.Get(); rb && rb->isKinematic && rb->moveRequested) return false;
    if (!moved) return false;
    Vec3 p;
    Quat r;
    Pose(p, r);
    if (p != placedPosition || r != placedRotation) {
        world.SetPose(id, p, r);
        placedPosition = p;
        placedRotation = r;
    }
    appliedStamp = stamp;
    appliedScale = scale;
    return false;
}
