#include "game/mushrooms/SpawnManager.h"

#include "engine/core/FieldCodecs.h"

void SpawnManager::Describe(TypeInfo<SpawnManager>& t)
{
    t.InWorld<SpawnManager>();
    t.Field("spawnTemplates", &SpawnManager::spawnTemplates);
}

// The manager goes with the world scene, and so do the copies it handed out: the pool forgets them
// rather than keep a record of every copy of every visit.
void SpawnManager::OnDestroy()
{
    if (WorldContext::Get<SpawnManager>() == this) ObjectPool::Clear();
}

PoolHandle SpawnManager::Spawn(GameObject& original, Vec3 position, Quat rotation)
{
    return ObjectPool::Spawn(original, position, rotation);
}

PoolHandle SpawnManager::Spawn(const std::string& name, Vec3 position, Quat rotation)
{
    SpawnManager* manager = WorldContext::Get<SpawnManager>();
    if (!manager || name.empty()) return {};
    for (const Ref<GameObject>& t : manager->spawnTemplates)
        if (t && t->name == name) return ObjectPool::Spawn(*t, position, rotation);
    return {};
}

void SpawnManager::Despawn(GameObject* object)
{
    if (object) ObjectPool::Return(*object);
}
