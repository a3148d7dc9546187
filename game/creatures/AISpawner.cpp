/*
 * Keeps a population in spawnAIList through a repeating step that drops dead references, makes
 * room when full, then makes one attempt at a random point with a random template. An attempt that
 * fails a check simply ends, and the next step tries again. StopSpawn cancels the repeat and
 * empties the list; StartSpawn begins it with the same timing as Start.
 */
#include "game/creatures/AISpawner.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavArea.h"
#include "engine/nav/Navigation.h"
#include "game/creatures/AIController.h"
#include "game/mushrooms/SpawnManager.h"
#include "game/player/FpsController.h"

#include <algorithm>

void AISpawner::Describe(TypeInfo<AISpawner>& t)
{
    t.InWorld<AISpawner, CreatureSpawns>();

    t.Field("aiCount", &AISpawner::aiCount)
        .Field("spawnPointList", &AISpawner::spawnPointList)
        .Field("spawnTemplateList", &AISpawner::spawnTemplateList)
        .Op("SpawnAI", &AISpawner::SpawnAI)
        .Op("StopSpawn", &AISpawner::StopSpawn)
        .Op("StartSpawn", &AISpawner::StartSpawn);
}

void AISpawner::Start()
{
    if (FpsController* player = FpsController::fpsController()) {
        playerTransform = &player->gameObject();
        transform().SetParent(&player->transform(), false);
        // Zeroed after parenting, since the local pose is relative to the new parent. The spawner
        // then sits exactly on the player.
        transform().SetLocalPosition(Vec3(0));
        transform().SetLocalRotation(QuatIdentity());
    }
    InvokeRepeating("SpawnAI", kFirstSpawn, kSpawnPeriod);
}

void AISpawner::Remove(GameObject& creature)
{
    // DespawnAI also sets the flag that ends the creature's move loop, which a bare Despawn would
    // leave running.
    if (auto* controller = creature.GetComponent<AIController>()) controller->DespawnAI();
    else SpawnManager::Despawn(&creature);
}

void AISpawner::SpawnAI()
{
    // Creatures that went with their scene are no longer out.
    std::erase_if(spawnAIList, [](const Ref<GameObject>& c) { return !c; });
    if (aiCount < 1 || spawnPointList.empty() || spawnTemplateList.empty()) return;

    // With aiCount 3 and three out, one goes and the attempt below may bring the count back to
    // three; if it fails, the population stays one short until a later step. The sort can follow
    // the references because the dead ones were erased above.
    if (int(spawnAIList.size()) >= aiCount) {
        const Vec3 player = playerTransform ? playerTransform->transform().Position() : transform().Position();
        auto distance = [&](const Ref<GameObject>& c) { return glm::distance(player, c->transform().Position()); };
        std::sort(spawnAIList.begin(), spawnAIList.end(),
                  [&](const Ref<GameObject>& a, const Ref<GameObject>& b) { return distance(a) < distance(b); });
        GameObject* farthest = spawnAIList.back().Get();
        spawnAIList.pop_back();
        Remove(*farthest);
    }

    GameObject* spawnPoint = spawnPointList[size_t(Random::Range(0, int(spawnPointList.size())))].Get();
    if (!spawnPoint) return;
    Vec3 point;
    if (!Navigation::SamplePosition(spawnPoint->transform().Position(), kSearchRadius, NavAreaBit(NavAreaGround),
                                    point))
        return;
    // Tested against the mesh point, which may lie well away from the marker. A creature just
    // recycled has left the list and no longer blocks the spot.
    for (const Ref<GameObject>& c : spawnAIList)
        if (glm::distance(c->transform().Position(), point) < kMinSeparation) return;

    GameObject* original = spawnTemplateList[size_t(Random::Range(0, int(spawnTemplateList.size())))].Get();
    if (!original) return;
    PoolHandle copy = SpawnManager::Spawn(*original, point, QuatIdentity());
    if (copy.object) spawnAIList.push_back(copy.object);
}

void AISpawner::StopSpawn()
{
    CancelInvoke("SpawnAI");
    for (const Ref<GameObject>& c : spawnAIList)
        if (GameObject* creature = c.Get()) Remove(*creature);
    spawnAIList.clear();
}

void AISpawner::StartSpawn() { InvokeRepeating("SpawnAI", kFirstSpawn, kSpawnPeriod); }
