/*
 * Places copies of randomly drawn templates on randomly drawn areas at scene start, and keeps
 * references to them so that a later SetMushrooms can convert the same copies.
 */
#include "game/mushrooms/MushroomScatter.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/mushrooms/SpawnArea.h"
#include <climits>

void MushroomScatter::Describe(TypeInfo<MushroomScatter>& t)
{
    // Only the upper end is held: a zero or negative count passes and makes Start place nothing.
    t.Field("mushroomCount", &MushroomScatter::mushroomCount, INT_MIN, kMaxMushroomCount)
        .Field("mushroomTemplates", &MushroomScatter::mushroomTemplates)
        .Field("spawnAreas", &MushroomScatter::spawnAreas)
        .Op("SetMushrooms", &MushroomScatter::SetMushrooms);
}

// An area that is also one of the designer's is listed twice, and so chosen twice as often.
void MushroomScatter::Start()
{
    for (SpawnArea* area : Engine::FindObjectsOfType<SpawnArea>()) spawnAreas.emplace_back(area);
    if (spawnAreas.empty() || mushroomTemplates.empty()) return;
    for (int i = 0; i < mushroomCount; ++i) {
        SpawnArea* area = spawnAreas[size_t(Random::Range(0, int(spawnAreas.size())))].Get();
        const Vec3 point = area ? area->GetSpawnPoint() : Vec3(0);
        GameObject* original = mushroomTemplates[size_t(Random::Range(0, int(mushroomTemplates.size())))].Get();
        // An empty reference uses up its attempt: of 50 attempts with 3 such draws, 47 copies are
        // placed.
        if (!area || !original) continue;
        mushroomList.emplace_back(Instantiate(*original, point, QuatIdentity()));
    }
}

void MushroomScatter::SetMushrooms()
{
    for (const Ref<GameObject>& r : mushroomList) {
        GameObject* go = r.Get();
        if (!go) continue;
        // A trigger holds nothing up, so a body left on the copy could fall through the ground.
        if (auto* body = go->GetComponent<Rigidbody>()) Engine::Destroy(body);
        if (auto* collider = go->GetComponent<Collider>()) collider->isTrigger = true;
    }
}
