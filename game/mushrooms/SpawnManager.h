#pragma once
// The one way mushrooms and creatures are spawned and taken away: copies of templates from the
// object pool, by template or by the name of one of the world's templates. A PoolHandle carries the
// copy and its generation, so a holder can tell whether the copy is still out under its own spawn.

#include "engine/core/Behaviour.h"
#include "engine/pool/ObjectPool.h"

#include <string>
#include <vector>

class SpawnManager : public Behaviour {
public:
    std::vector<Ref<GameObject>> spawnTemplates;  // spawned by name: the first whose object name matches

    static void Describe(TypeInfo<SpawnManager>& t);

    // A pooled copy at the world position and rotation, with no parent. Needs no instance.
    static PoolHandle Spawn(GameObject& original, Vec3 position, Quat rotation = QuatIdentity());
    // The same for the first of the world's SpawnManager's templates named exactly `name`; empty when none is.
    static PoolHandle Spawn(const std::string& name, Vec3 position, Quat rotation = QuatIdentity());
    // Back to the pool at once; a copy the pool did not hand out is destroyed; nothing does nothing.
    static void Despawn(GameObject* object);

protected:
    void OnDestroy() override;
};
