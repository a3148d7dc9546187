#pragma once
// Creatures made the way their templates make them (behaviour, agent, 3D source, a model child with
// the animator and the attack relay), spawned from the pool, and a player who stands wherever the
// test puts it: its controller is held disabled, so only the test moves it. The creatures' agents
// are held disabled too.

#include "../mushrooms/MushroomFixture.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/nav/NavAgent.h"
#include "game/creatures/AIAttackRelay.h"
#include "game/creatures/AIController.h"
#include "game/creatures/AISafePoints.h"
#include "game/creatures/AISpawner.h"
#include "game/creatures/AggressiveAI.h"
#include "game/creatures/TimidAI.h"

class CreatureTest : public MushroomTest {
protected:
    void SetUp() override
    {
        MushroomTest::SetUp();
        player = GameObject::Create("Player");
        player->tag = "Player";
        player->AddComponent<FpsController>()->SetEnabled(false);
        health = WorldContext::Get<FpsHealth>();
    }

    template <class T>
    GameObject* MakeTemplate(const std::string& name, float detectRange = 20)
    {
        GameObject* t = GameObject::Create(name);
        auto* ai = t->AddComponent<T>();
        ai->aiSpeed = 4.5f;
        ai->detectRange = detectRange;
        ai->walkClip = Clip("wolf_walk");
        ai->attackClip = Clip("wolf_attack");
        // Held still, so that the creature stands exactly where the test puts it; its speed is
        // still what the behaviour sets.
        auto* agent = t->AddComponent<NavAgent>();
        agent->speed = 1;
        agent->SetEnabled(false);
        auto* source = t->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->loop = true;
        GameObject* model = GameObject::Create("Model");
        model->transform().SetParent(&t->transform(), false);
        model->AddComponent<Animator>()->controller = Creature();
        model->AddComponent<AIAttackRelay>();
        t->SetActive(false);
        return t;
    }

    static std::shared_ptr<const AnimatorController> Creature()
    {
        static auto c = AnimatorController::Parse(AnimatorController::CreatureJson(), "creature");
        return c;
    }

    template <class T>
    static T* SpawnAt(GameObject& original, Vec3 at)
    {
        PoolHandle h = SpawnManager::Spawn(original, at);
        return h.object ? h.object->GetComponent<T>() : nullptr;
    }

    void PutPlayer(Vec3 at) { player->transform().SetPosition(at); }

    static int Animation(AIController* ai)
    {
        return ai->gameObject().GetComponentInChildren<Animator>()->GetInteger("a");
    }
    static AudioSource& Source(AIController* ai) { return *ai->GetComponent<AudioSource>(); }
    static NavAgent& Agent(AIController* ai) { return *ai->GetComponent<NavAgent>(); }

    GameObject* player = nullptr;
    FpsHealth* health = nullptr;
};
