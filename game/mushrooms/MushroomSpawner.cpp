#include "game/mushrooms/MushroomSpawner.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavArea.h"
#include "engine/nav/Navigation.h"
#include "game/flow/PlayerLoader.h"
#include "game/mushrooms/SpawnManager.h"
#include "game/player/FpsController.h"

void MushroomSpawner::Describe(TypeInfo<MushroomSpawner>& t)
{
    t.Field("spawnDistance", &MushroomSpawner::spawnDistance)
        .Field("despawnDistance", &MushroomSpawner::despawnDistance)
        .Field("halfSide", &MushroomSpawner::halfSide)
        .Op("CheckDistance", &MushroomSpawner::CheckDistance)
        .Op("FirstCheck", &MushroomSpawner::FirstCheck)
        .Op("SpawnMushroom", &MushroomSpawner::SpawnMushroom)
        .Op("DespawnMushroom", &MushroomSpawner::DespawnMushroom);
}

// A spot woken with its piece checks once the piece is all in: its navigation tiles may still be on
// their way, and asking for the ground before then would make the frame wait for them.
void MushroomSpawner::Start()
{
    Player();
    const Scene* scene = gameObject().GetScene();
    if (scene && scene->takingIn) StartRoutine("FirstCheck");
    else CheckDistance();
}

void MushroomSpawner::OnDestroy() { DespawnMushroom(); }

Routine MushroomSpawner::FirstCheck()
{
    Ref<Scene> scene(gameObject().GetScene());
    co_await WaitUntil([scene] { return !scene || !scene->takingIn; });
    CheckDistance();
}

// The player's node, taken from the first-person controller; looked for again while there is none
// (a spot may wake before the player is placed).
Transform* MushroomSpawner::Player()
{
    if (!player)
        if (FpsController* c = FpsController::fpsController()) player = &c->gameObject();
    return player ? &player->transform() : nullptr;
}

void MushroomSpawner::CheckDistance()
{
    if (Transform* p = Player()) {
        const float d = glm::distance(transform().Position(), p->Position());
        if (d < spawnDistance) SpawnMushroom();
        else if (d > despawnDistance) DespawnMushroom();
    }
    Invoke("CheckDistance", 3);
}

void MushroomSpawner::SpawnMushroom()
{
    if (spawned) return;
    mushrooms.clear();
    const Vec3 spot = transform().Position();
    PlayerLoader* loader = WorldContext::Get<PlayerLoader>();
    const int good = loader ? loader->mushroomsGoodPerArea : 80;
    const int bad = loader ? loader->mushroomsBadPerArea : 20;
    Pass(good, mushroomGoodNames.data(), int(mushroomGoodNames.size()), spot);
    Pass(bad, mushroomBadNames.data(), int(mushroomBadNames.size()), spot);
    spawned = true;
}

void MushroomSpawner::Pass(int attempts, const char* const* names, int count, Vec3 spot)
{
    for (int i = 0; i < attempts; ++i) {
        const float rx = Random::Range(spot.x - halfSide, spot.x + halfSide);
        const float rz = Random::Range(spot.z - halfSide, spot.z + halfSide);
        Vec3 point;
        if (!Navigation::SamplePosition({rx, kQueryHeight, rz}, kReach, NavAreaBit(NavAreaGround), point)) continue;
        const char* name = names[Random::Range(0, count)];
        mushrooms.push_back(SpawnManager::Spawn(name, point + Vec3(0, kLift, 0), QuatIdentity()));
    }
}

// Only copies still out under this fill go back: one the player took went back already, and the
// pool may have handed it to another spot since.
void MushroomSpawner::DespawnMushroom()
{
    if (!spawned) return;
    for (const PoolHandle& h : mushrooms)
        if (ObjectPool::IsOut(h)) SpawnManager::Despawn(h.object.Get());
    spawned = false;
}
