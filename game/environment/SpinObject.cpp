/*
 * Update and FixedUpdate both lead to ApplyDelta, but the test of mRb lets only one of them act.
 */
#include "game/environment/SpinObject.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

void SpinObject::Describe(TypeInfo<SpinObject>& t) { t.Field("rotationsPerSecond", &SpinObject::rotationsPerSecond); }

void SpinObject::Start()
{
    mTrans = &transform();
    mRb = GetComponent<Rigidbody>();
}

void SpinObject::Update()
{
    if (!mRb) ApplyDelta(Time::deltaTime);
}

void SpinObject::FixedUpdate()
{
    if (mRb) ApplyDelta(Time::deltaTime);
}

void SpinObject::ApplyDelta(float delta)
{
    Transform* t = mTrans.Get();
    if (!t) return;
    // Turns become degrees for this step: 0.1 turns per second over 0.02 s is 0.1 * 360 * 0.02 =
    // 0.72.
    const Vec3 degrees = rotationsPerSecond * 360.0f * delta;
    // Multiplying on the right turns about the object's own axes, not the world's.
    const Quat turned = t->Rotation() * QuatEuler(degrees.x, degrees.y, degrees.z);
    if (Rigidbody* rb = mRb.Get()) rb->MoveRotation(turned);
    else t->SetRotation(turned);
}
