/*
 * Puts a character capsule into the physics world and carries its moves back to the object's
 * transform. The settings are scaled, checked and handed over in a CharacterDesc when the capsule
 * is added; after that Move drives it. The transform and the world each hold a position, and
 * placedPosition is the last one on which they agreed, so a transform that differs from it was
 * moved by other code. Grounding, velocity and flags change only once a world move has returned.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>

// These three need collider to be set; a default ControllerHit has none.
GameObject& ControllerHit::gameObject() const { return collider->gameObject(); }
Transform& ControllerHit::transform() const { return collider->transform(); }
Rigidbody* ControllerHit::rigidbody() const { return collider->attachedRigidbody(); }

void CharacterController::Describe(TypeInfo<CharacterController>& t)
{
    // center is inherited, so its member pointer names the base class; the cast makes it one of
    // this class like the others.
    t.Field("center", static_cast<ColliderField<Vec3> CharacterController::*>(&CharacterController::center));
    t.Field("radius", &CharacterController::radius);
    t.Field("height", &CharacterController::height);
    t.Field("slopeLimit", &CharacterController::slopeLimit);
    t.Field("stepOffset", &CharacterController::stepOffset);
    t.Field("skinWidth", &CharacterController::skinWidth);
    t.Field("minMoveDistance", &CharacterController::minMoveDistance);
}

Collider::ShapeKey CharacterController::Key(Vec3 scale) const
{
    // The wider horizontal axis wins and signs drop out: radius 0.5 at scale (2, 1, -3) gives 1.5.
    const float r = radius * std::max(std::abs(scale.x), std::abs(scale.z));
    return {Vec3(r, height * std::abs(scale.y), slopeLimit.Get()),
            Vec3(stepOffset.Get(), skinWidth.Get(), minMoveDistance.Get())};
}

bool CharacterController::BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const
{
    const ShapeKey k = Key(scale);
    // Written as a negated test so that NaN fails too; the sum is finite only if both sizes are.
    if (!(k.a.x > 0 && k.a.y > 0) || !std::isfinite(k.a.x + k.a.y)) {
        problem = "radius and height times scale must be positive, got " + std::to_string(k.a.x) + " and " +
                  std::to_string(k.a.y);
        return false;
    }
    if (!(slopeLimit >= 0 && slopeLimit <= 90)) {
        problem = "slopeLimit must be within 0..90 degrees, got " + std::to_string(slopeLimit);
        return false;
    }
    if (!(stepOffset >= 0 && skinWidth >= 0 && minMoveDistance >= 0) ||
        !std::isfinite(stepOffset + skinWidth + minMoveDistance)) {
        problem = "stepOffset, skinWidth and minMoveDistance must not be negative";
        return false;
    }
    shape = ColliderShape::Capsule(k.a.x, k.a.y);
    return true;
}

void CharacterController::Pose(Vec3& position, Quat& rotation) const
{
    position = transform().Position();
    rotation = QuatIdentity();
}

ColliderId CharacterController::AddToWorld(uint64_t userId, std::string& problem)
{
    const Vec3 scale = transform().LossyScale();
    ColliderShape shape;
    if (!BuildShape(shape, scale, problem)) return {};
    CharacterDesc d;
    d.radius = shape.radius;
    d.height = shape.height;
    // Scaled per axis but not turned by the object's rotation, in keeping with the identity
    // rotation from Pose.
    d.center = center * scale;
    d.slopeLimit = slopeLimit;
    d.stepOffset = stepOffset;
    d.skinWidth = skinWidth;
    d.minMoveDistance = minMoveDistance;
    d.userId = userId;
    d.layer = gameObject().layer;
    Pose(placedPosition, placedRotation);
    return Physics::World().AddCharacter(d, placedPosition);
}

CollisionFlags CharacterController::Move(Vec3 motion)
{
    if (!IsActiveAndEnabled()) {
        Log::Warning("CharacterController: Move on \"" + gameObject().name + "\", which is disabled or inactive");
        return CollisionNone;
    }
    Physics::Flush();
    if (!id) return CollisionNone;
    PhysicsWorld& world = Physics::World();
    // Placed by hand since the last move (a spawn point, getting out of the car): start from there.
    if (const Vec3 p = transform().Position(); p != placedPosition) {
        world.SetPose(id, p, QuatIdentity());
        placedPosition = p;
    }
    Ref<CharacterController> self = this;
    // With a zero time step the capsule still moves, but its velocity comes out as zero.
    const uint32_t touched = world.Move(id, motion, Time::deltaTime > 0 ? Time::deltaTime : 0);
    // A hit may have disabled or destroyed this controller.
    if (!self || !id) return CollisionFlags(touched);
    transform().SetPosition(world.Position(id));
    // Read back instead of reusing the world's position: the test above compares exactly, so
    // rounding under a parent would otherwise pass for a placement by hand.
    placedPosition = transform().Position();
    grounded = world.IsGrounded(id);
    lastVelocity = world.Velocity(id);
    flags = CollisionFlags(touched);
    return flags;
}
