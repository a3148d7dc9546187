#pragma once
// Hands trigger events and controller hits from the world to the behaviours of the objects
// involved. Internal to the physics components.

#include "engine/physics/PhysicsTypes.h"

#include <vector>

class Collider;
class GameObject;

class PhysicsEvents {
public:
    static void Triggers(const std::vector<TriggerEvent>& events);  // after a step
    static void Hit(const CharacterHit& hit);                       // during a Move

private:
    static void SendTrigger(GameObject& to, Collider& other, bool entered);
};
