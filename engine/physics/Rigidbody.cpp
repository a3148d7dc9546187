/*
 * Turns calls on the component into calls on the physics world, addressed by the id of the
 * collider that carries the body. Each motion call first gets that id from Body(), which flushes
 * pending changes and then checks the binding. Without a bound body, reads give zero and writes
 * are dropped silently.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

void Rigidbody::Describe(TypeInfo<Rigidbody>& t)
{
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("angularDrag", &Rigidbody::angularDrag);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("freezeRotation", &Rigidbody::freezeRotation);
}

void Rigidbody::OnEnable() { Physics::Add(this); }

void Rigidbody::OnDisable() { Physics::Remove(this); }

BodyDesc Rigidbody::Desc() const
{
    BodyDesc d;
    d.mass = mass;
    d.isKinematic = isKinematic;
    d.useGravity = useGravity;
    // One flag locks all three axes; the world could lock them separately.
    d.freezeRotationX = d.freezeRotationY = d.freezeRotationZ = freezeRotation;
    d.drag = drag;
    d.angularDrag = angularDrag;
    return d;
}

// Body() has to run before the reference is read, since its flush may bind or unbind the collider.
Collider* Rigidbody::BodyCollider() const { return Body() ? bodyCollider.Get() : nullptr; }

ColliderId Rigidbody::Body() const
{
    Physics::Flush();
    return BoundBody();
}

// The reference alone proves nothing: the collider must also hold an id, be bound as a body and
// name this Rigidbody as its owner. Anything else gives the empty id.
ColliderId Rigidbody::BoundBody() const
{
    Collider* c = bodyCollider.Get();
    if (!c || !c->id || c->binding != Collider::Binding::Body || c->boundBody.Get() != this) return {};
    return c->id;
}

Vec3 Rigidbody::velocity() const
{
    const ColliderId b = Body();
    return b ? Physics::World().Velocity(b) : Vec3(0);
}

void Rigidbody::SetVelocity(Vec3 v)
{
    if (const ColliderId b = Body()) Physics::World().SetVelocity(b, v);
}

Vec3 Rigidbody::angularVelocity() const
{
    const ColliderId b = Body();
    return b ? Physics::World().AngularVelocity(b) : Vec3(0);
}

void Rigidbody::SetAngularVelocity(Vec3 w)
{
    if (const ColliderId b = Body()) Physics::World().SetAngularVelocity(b, w);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode)
{
    const ColliderId b = Body();
    if (!b) return;
    PhysicsWorld& w = Physics::World();
    switch (mode) {
    case ForceMode::Force: w.AddForce(b, force); break;
    // The world takes forces, so the mass is multiplied in here and cancels out in the step: at
    // mass 2, an acceleration of 3 is passed as a force of 6.
    case ForceMode::Acceleration: w.AddForce(b, force * mass); break;
    case ForceMode::Impulse: w.AddImpulse(b, force); break;
    // Same scaling for an impulse: at mass 2, a change of 5 m/s needs an impulse of 10.
    case ForceMode::VelocityChange: w.AddImpulse(b, force * mass); break;
    }
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode)
{
    const ColliderId b = Body();
    if (!b) return;
    PhysicsWorld& w = Physics::World();
    switch (mode) {
    case ForceMode::Force: w.AddForceAtPoint(b, force, worldPoint); break;
    case ForceMode::Acceleration: w.AddForceAtPoint(b, force * mass, worldPoint); break;
    case ForceMode::Impulse: w.AddImpulseAtPoint(b, force, worldPoint); break;
    case ForceMode::VelocityChange: w.AddImpulseAtPoint(b, force * mass, worldPoint); break;
    }
}

// A kinematic body reaches the pose during the next step and its transform follows then; a
// dynamic one is placed at once, keeping its velocity, and so is its transform.
void Rigidbody::MovePosition(Vec3 position)
{
    const ColliderId b = Body();
    if (!b) return;
    Physics::World().MovePosition(b, position);
    if (isKinematic) {
        // The transform is left alone here because the body has yet to travel there.
        moveRequested = true;
        return;
    }
    // Not null here: a valid id from Body() implies a live collider.
    Collider* c = bodyCollider.Get();
    transform().SetPosition(position);
    // Read back from the transform rather than copied from the argument, so the record matches
    // what the transform reports even if it rounds.
    c->placedPosition = transform().Position();
}

void Rigidbody::MoveRotation(Quat rotation)
{
    const ColliderId b = Body();
    if (!b) return;
    Physics::World().MoveRotation(b, rotation);
    if (isKinematic) {
        moveRequested = true;
        return;
    }
    Collider* c = bodyCollider.Get();
    transform().SetRotation(rotation);
    c->placedRotation = transform().Rotation();
}
