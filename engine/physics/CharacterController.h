#pragma once
// An upright capsule moved by Move rather than by the simulation: the player's body. It slides
// along what it touches, climbs steps and walkable slopes, and is a collider for triggers (its
// object's tag is what trigger volumes see). Scaled by its object's lossy scale; never rotates.

#include "engine/physics/Collider.h"

class CharacterController;

// A collider the controller touched during one Move; every behaviour on the controller's object
// gets it through OnControllerHit, while the controller still reports the previous move's state.
struct ControllerHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Vec3 point{0};
    Vec3 normal{0};         // of the surface touched, facing the capsule
    Vec3 moveDirection{0};  // unit direction the capsule was moving in
    float moveLength = 0;   // distance moved in this Move before the touch

    GameObject& gameObject() const;  // the hit collider's object
    Transform& transform() const;
    Rigidbody* rigidbody() const;  // the body moving the hit collider, if any
};

class CharacterController : public Collider {
public:
    ColliderField<float> radius{this, 0.5f};
    ColliderField<float> height{this, 2.0f};       // full height, caps included
    ColliderField<float> slopeLimit{this, 45.0f};  // degrees; steeper surfaces are walls
    ColliderField<float> stepOffset{this, 0.3f};
    ColliderField<float> skinWidth{this, 0.08f};
    ColliderField<float> minMoveDistance{this, 0.001f};  // shorter moves are skipped

    static void Describe(TypeInfo<CharacterController>& t);

    CollisionFlags Move(Vec3 motion);               // moves the object; the sides touched
    bool isGrounded() const { return grounded; }    // the last move touched something below
    Vec3 velocity() const { return lastVelocity; }  // of the last move, per second
    CollisionFlags collisionFlags() const { return flags; }

protected:
    ShapeKey Key(Vec3 scale) const override;
    bool BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const override;
    void Pose(Vec3& position, Quat& rotation) const override;
    ColliderId AddToWorld(uint64_t userId, std::string& problem) override;
    bool IsCharacter() const override { return true; }

private:
    bool grounded = false;
    Vec3 lastVelocity{0};
    CollisionFlags flags = CollisionNone;
};
