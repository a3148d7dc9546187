#pragma once
// Makes the colliders of its object move under forces and gravity; its transform follows the body
// after each physics step. Added at run time to an object with a static collider it makes that
// collider dynamic; removed or destroyed, it leaves the collider static where it stands.
//
// The body is the first solid collider of the object (or its first trigger when it has no solid
// one); its other colliders are carried along. A Rigidbody on an object without a collider does
// nothing. Setting the transform by hand teleports the body and keeps its velocity.

#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsTypes.h"

class Collider;

// How AddForce reads its vector: a force or acceleration acts through the next step, an impulse or
// velocity change at once; the acceleration and velocity change ignore the mass.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Behaviour {
public:
    float mass = 1;  // kg
    float drag = 0;  // fraction of velocity lost per second
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;     // moved by MovePosition / MoveRotation, never by forces
    bool freezeRotation = false;  // stays upright whatever hits it

    static void Describe(TypeInfo<Rigidbody>& t);

    // motion
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vec3 w);
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void MovePosition(Vec3 position);  // kinematic: reached over the next step, carrying what it touches
    void MoveRotation(Quat rotation);

    Collider* BodyCollider() const;  // the collider that carries the body; nullptr without one

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    friend class Collider;
    BodyDesc Desc() const;
    ColliderId Body() const;       // flushes pending changes first
    ColliderId BoundBody() const;  // as it stands, for the flush itself

    Ref<Collider> bodyCollider;  // set when the object's colliders are bound
    BodyDesc applied;
    bool moveRequested = false;  // a kinematic move waits for the step
    bool refused = false;        // its values were reported as unusable
};
