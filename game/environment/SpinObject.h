#pragma once
// Turns its object at a set rate about each of its own axes. An object with a rigid body is turned
// through the body in the physics step, so that physics moves it and what it touches; any other
// object is turned each frame.

#include "engine/core/Behaviour.h"

class Rigidbody;

class SpinObject : public Behaviour {
public:
    Vec3 rotationsPerSecond{0, 0.1f, 0};  // turns per second about the own x, y and z axes
    Ref<Rigidbody> mRb;                   // the object's rigid body, or none
    Ref<Transform> mTrans;                // the object itself

    static void Describe(TypeInfo<SpinObject>& t);

    void ApplyDelta(float delta);  // turns by delta seconds' worth

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};
