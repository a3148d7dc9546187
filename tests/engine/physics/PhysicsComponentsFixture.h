#pragma once
// A fresh world with the physics service installed, and the objects the component tests build
// from: boxes, a player capsule walked the way the first-person controller walks it, and
// behaviours that write down the physics events they receive.

#include "EngineFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <string>
#include <vector>

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterPhysicsComponents();
        Physics::Install();
    }
};

inline BoxCollider* AddBoxObject(const std::string& name, Vec3 position, Vec3 size, bool trigger = false)
{
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return box;
}

// Floor whose top is at y = 0, spanning x and z in [-50, 50].
inline BoxCollider* AddFloor() { return AddBoxObject("Floor", Vec3(0, -0.5f, 0), Vec3(100, 1, 100)); }

// Moves its object's controller each physics step: `walk` horizontally, held to the ground while
// grounded and falling under gravity otherwise, as the first-person controller does.
class Walker : public Behaviour {
public:
    Vec3 walk{0};
    float fall = 0;
    CollisionFlags lastFlags = CollisionNone;

protected:
    void FixedUpdate() override
    {
        auto* cc = GetComponent<CharacterController>();
        fall = cc->isGrounded() ? -2.f : fall - 9.81f * Time::deltaTime;
        lastFlags = cc->Move((walk + Vec3(0, fall, 0)) * Time::deltaTime);
    }
};

// Where a controller of height 2 stands on ground at height y.
inline Vec3 StandingAt(float x, float y, float z = 0) { return Vec3(x, y + 1 + 0.08f, z); }

inline CharacterController* AddPlayer(Vec3 position, Vec3 walk = Vec3(0))
{
    GameObject* go = GameObject::Create("Player");
    go->tag = "Player";
    go->transform().SetPosition(position);
    go->AddComponent<CharacterController>();
    go->AddComponent<Walker>()->walk = walk;
    return go->GetComponent<CharacterController>();
}

// Writes down the trigger events and controller hits its object receives.
class EventLog : public Behaviour {
public:
    int enters = 0, exits = 0, playerEnters = 0, playerExits = 0;
    std::vector<Ref<Collider>> entered;
    std::vector<ControllerHit> hits;
    std::vector<CollisionFlags> flagsDuringHits;

protected:
    void OnTriggerEnter(Collider& other) override
    {
        ++enters;
        playerEnters += other.gameObject().CompareTag("Player");
        entered.push_back(&other);
    }
    void OnTriggerExit(Collider& other) override
    {
        ++exits;
        playerExits += other.gameObject().CompareTag("Player");
    }
    void OnControllerHit(const ControllerHit& hit) override
    {
        hits.push_back(hit);
        flagsDuringHits.push_back(hit.controller->collisionFlags());
    }
};
