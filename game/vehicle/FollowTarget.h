#pragma once
// Keeps its object at a fixed world offset from a target, after every frame's updates, without
// turning it.

#include "engine/core/Behaviour.h"

class FollowTarget : public Behaviour {
public:
    Ref<GameObject> target;
    Vec3 offset{0, 7.5f, 0};

    static void Describe(TypeInfo<FollowTarget>& t);

protected:
    void LateUpdate() override;
};
