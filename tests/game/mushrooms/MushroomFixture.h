#pragma once
// A player on a flat baked navigation ground at y = 110 (the spots search the ground from y = 125
// within 100), the eleven mushroom names as templates, and helpers to walk into their volumes.

#include "../player/PlayerFixture.h"

#include "engine/controls/ControlButton.h"
#include "engine/nav/NavBaker.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/SphereCollider.h"
#include "engine/pool/ObjectPool.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/PlayerLoader.h"
#include "game/input/InputManager.h"
#include "game/mushrooms/FpsMushroomController.h"
#include "game/mushrooms/Mushroom.h"
#include "game/mushrooms/MushroomSpawner.h"
#include "game/mushrooms/PlayerHand.h"
#include "game/mushrooms/SpawnManager.h"

#include <map>

constexpr float kGroundY = 110;
// 36 tiles round the origin: every point of a spot's square at the origin finds ground within 100.
constexpr NavRect kGround{-187.5f, -187.5f, 187.5f, 187.5f};

inline const NavTileSet& FlatGround()
{
    static const NavTileSet tiles = [] {
        NavGeometry g;
        const float m = 4;
        g.AddQuad({kGround.minX - m, kGroundY, kGround.minZ - m}, {kGround.minX - m, kGroundY, kGround.maxZ + m},
                  {kGround.maxX + m, kGroundY, kGround.maxZ + m}, {kGround.maxX + m, kGroundY, kGround.minZ - m},
                  NavAreaGround);
        NavTileSet out;
        std::string error;
        EXPECT_TRUE(NavBaker(NavBakeSettings{}).Bake(g, kGround, out, error)) << error;
        return out;
    }();
    return tiles;
}

class MushroomTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        GameObject* managerObject = GameObject::Create("SpawnManager");
        manager = managerObject->AddComponent<SpawnManager>();
        for (const char* n : MushroomSpawner::mushroomGoodNames) AddTemplate(n, 1);
        for (const char* n : MushroomSpawner::mushroomBadNames) AddTemplate(n, 0);
    }

    // A mushroom template: a kind by name, a 1 m trigger sphere, the Mushroom behaviour.
    GameObject* AddTemplate(const std::string& name, int scores, int id = -1)
    {
        GameObject* t = GameObject::Create(name);
        auto* m = t->AddComponent<Mushroom>();
        m->mushroomId = id >= 0 ? id : int(templates.size()) % 7;
        m->scores = scores;
        auto* s = t->AddComponent<SphereCollider>();
        s->isTrigger = true;
        s->radius = 1;
        t->SetActive(false);  // held back like a template: only its copies are in the world
        templates[name] = t;
        manager->spawnTemplates.emplace_back(t);
        return t;
    }

    static int AddGround()
    {
        const int handle = Navigation::Mesh().AddTiles(FlatGround());
        EXPECT_NE(handle, 0);
        return handle;
    }

    // A player standing on a box floor at the ground's height (its feet), so triggers there see it.
    FpsController* AddStandingPlayer(Vec3 at)
    {
        AddBox("Floor", Vec3(0, kGroundY - 0.5f, 0), Vec3(600, 1, 600));
        PlayerSetup s;
        s.position = at + Vec3(0, 1.1f, 0);
        return AddPlayer(s);
    }

    MushroomSpawner* AddSpot(Vec3 at)
    {
        GameObject* go = GameObject::Create("Spot");
        go->transform().SetPosition(at);
        return go->AddComponent<MushroomSpawner>();
    }

    static std::vector<GameObject*> Out(const MushroomSpawner& spot)
    {
        std::vector<GameObject*> out;
        for (const PoolHandle& h : spot.mushrooms)
            if (ObjectPool::IsOut(h)) out.push_back(h.object.Get());
        return out;
    }

    SpawnManager* manager = nullptr;
    std::map<std::string, GameObject*> templates;
};
