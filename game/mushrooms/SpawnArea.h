#pragma once
// A box (a unit cube scaled, turned and placed by the designer) whose top face mushrooms are
// scattered on. Its own mesh shows only while a scene is being made: it hides on its first frame.

#include "engine/core/Behaviour.h"

class SpawnArea : public Behaviour {
public:
    static void Describe(TypeInfo<SpawnArea>& t);

    Vec3 GetSpawnPoint();  // a uniformly random point of the box's top face, in the world

protected:
    void Start() override;
};
