#pragma once
// Pooled copies of templates: Spawn reuses a returned copy of the same template or makes one;
// Return deactivates a copy for reuse. A handle carries a generation, so a holder can tell whether
// the copy it was given is still out under the same spawn.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct PoolHandle {
    Ref<GameObject> object;
    uint32_t generation = 0;
    explicit operator bool() const { return bool(object); }
};

class ObjectPool {
public:
    static PoolHandle Spawn(GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    static void Return(GameObject& copy);           // a copy the pool did not hand out is destroyed
    static bool IsOut(const PoolHandle& handle);    // still out under this very spawn
    static bool IsSpawned(const GameObject& copy);  // handed out and not returned
    static size_t FreeCount(const GameObject& original);
    static void Clear();  // forgets every copy (the engine destroys them)

private:
    struct Entry {
        Ref<GameObject> self;  // guards against a freed address being reused by a new object
        Ref<GameObject> original;
        uint32_t generation = 0;
        bool out = false;
    };
    static std::unordered_map<const GameObject*, Entry>& Copies();
    static Entry* Lookup(const GameObject* go);
    static std::unordered_map<const GameObject*, std::vector<Ref<GameObject>>>& Free();
};
