#pragma once
// Keeps its object (a camera, usually) behind and above a target at a set distance, turning with
// the target's heading and rising and falling with its height, both damped, always looking at it.
// It works after every frame's updates, so that it sees where the target ended up.

#include "engine/core/Behaviour.h"

class SmoothFollow : public Behaviour {
public:
    Ref<GameObject> target;
    float distance = 10;        // behind the target, across
    float height = 5;           // above it
    float rotationDamping = 0;  // the share of the heading caught up per second
    float heightDamping = 0;    // the share of the height caught up per second

    static void Describe(TypeInfo<SmoothFollow>& t);

    static float ShorterTurn(float from, float to);  // degrees, in -180..180

protected:
    void LateUpdate() override;
};
