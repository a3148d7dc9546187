#pragma once
// The physics of one game world over Bullet: colliders, rigid bodies, character capsules, trigger
// events and scene queries, addressed by ColliderId and stepped explicitly once per fixed step.
// A call with an id that is not (or no longer) in the world logs an error and does nothing.

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // simulation
    void Step(float fixedDt);                                // exactly one Bullet step, then trigger events
    const std::vector<TriggerEvent>& TriggerEvents() const;  // changes found by the last Step: leaves, then enters
    void SetGravity(Vec3 gravity);                           // (0, -9.81, 0) until set
    Vec3 Gravity() const;

    // colliders (characters are colliders too)
    ColliderId AddCollider(const ColliderDesc& desc, Vec3 position, Quat rotation = QuatIdentity());  // {} on bad input
    void RemoveCollider(ColliderId id);  // overlaps end without a leave event
    bool Contains(ColliderId id) const;
    void SetPose(ColliderId id, Vec3 position, Quat rotation);  // places it at once (a teleport for bodies)
    Vec3 Position(ColliderId id) const;                         // read back after Step for bodies
    Quat Rotation(ColliderId id) const;
    void SetEnabled(ColliderId id, bool enabled);  // disabling ends overlaps without a leave event
    bool IsEnabled(ColliderId id) const;
    void SetTrigger(ColliderId id, bool isTrigger);  // its overlaps start over: enters come again
    bool IsTrigger(ColliderId id) const;
    void SetLayer(ColliderId id, int layer);  // 0..31
    int Layer(ColliderId id) const;
    uint64_t UserId(ColliderId id) const;
    size_t ColliderCount() const;

    // rigid bodies
    bool AddBody(ColliderId id, const BodyDesc& desc);  // false on bad input or if it has one already
    void RemoveBody(ColliderId id);                     // it stays where it is, static
    bool HasBody(ColliderId id) const;
    bool IsKinematic(ColliderId id) const;
    void SetKinematic(ColliderId id, bool kinematic);
    void SetMass(ColliderId id, float mass);
    void SetUseGravity(ColliderId id, bool useGravity);
    void SetFreezeRotation(ColliderId id, bool x, bool y, bool z);  // world axes
    Vec3 Velocity(ColliderId id) const;                             // bodies and characters
    void SetVelocity(ColliderId id, Vec3 velocity);                 // dynamic bodies only
    Vec3 AngularVelocity(ColliderId id) const;                      // radians per second
    void SetAngularVelocity(ColliderId id, Vec3 angularVelocity);
    void AddForce(ColliderId id, Vec3 force);  // acts during the next Step
    void AddForceAtPoint(ColliderId id, Vec3 force, Vec3 worldPoint);
    void AddImpulse(ColliderId id, Vec3 impulse);  // changes the velocity at once
    void AddImpulseAtPoint(ColliderId id, Vec3 impulse, Vec3 worldPoint);
    void MovePosition(ColliderId id, Vec3 position);  // kinematic: reached over the next Step
    void MoveRotation(ColliderId id, Quat rotation);

    // characters
    ColliderId AddCharacter(const CharacterDesc& desc, Vec3 position);  // {} on bad input
    uint32_t Move(ColliderId id, Vec3 delta, float dt = 0);             // CollisionFlags; dt 0: the last Step's
    bool IsGrounded(ColliderId id) const;                               // the last Move touched something below
    uint32_t LastCollisionFlags(ColliderId id) const;
    std::function<void(const CharacterHit&)> onControllerHit;  // each collider touched; sees the state before the move

    // vehicles: a dynamic body on ray-cast wheels, addressed by its collider
    bool AddVehicle(ColliderId body, const VehicleDesc& desc);  // false on bad input or without a dynamic body
    void RemoveVehicle(ColliderId body);                        // the body stays
    bool HasVehicle(ColliderId body) const;
    // Per wheel: engine force (newtons, positive forwards), brake force (newtons) and steering angle
    // (radians, positive to the right); kept until set again.
    void SetWheelInput(ColliderId body, int wheel, float engineForce, float brakeForce, float steering);
    WheelState Wheel(ColliderId body, int wheel) const;  // after the last Step
    float ForwardSpeed(ColliderId body) const;           // metres a second along the body's +Z

    // queries; casts never see layer 2 ("ignore raycast") whatever the mask
    // ignore: one collider the ray passes through (a body looking for what lies under it)
    std::optional<CastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask = ~0u,
                                   bool ignoreTriggers = false, ColliderId ignore = {}) const;
    std::optional<CastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                      uint32_t layerMask = ~0u, bool ignoreTriggers = false) const;
    std::vector<ColliderId> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = ~0u,
                                          bool ignoreTriggers = false) const;  // every layer, by id

private:
    struct State;
    std::unique_ptr<State> state;
};
