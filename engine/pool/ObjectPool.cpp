/*
 * Two static maps hold the pool's state: one finds a copy's entry by its address, the other keeps
 * a stack of returned copies per template address. Spawn pops that stack until it finds a copy
 * that is still alive, and instantiates a new one when none is left. Return pushes a copy back,
 * and the queries go through Lookup.
 */
#include "engine/pool/ObjectPool.h"

#include "engine/core/Engine.h"

std::unordered_map<const GameObject*, ObjectPool::Entry>& ObjectPool::Copies()
{
    static std::unordered_map<const GameObject*, Entry> copies;
    return copies;
}

std::unordered_map<const GameObject*, std::vector<Ref<GameObject>>>& ObjectPool::Free()
{
    static std::unordered_map<const GameObject*, std::vector<Ref<GameObject>>> free;
    return free;
}

// A matching address is not enough: if self no longer leads to go, the entry belonged to a
// destroyed object and is dropped here.
ObjectPool::Entry* ObjectPool::Lookup(const GameObject* go)
{
    auto it = Copies().find(go);
    if (it == Copies().end()) return nullptr;
    if (it->second.self.Get() != go) {
        Copies().erase(it);
        return nullptr;
    }
    return &it->second;
}

PoolHandle ObjectPool::Spawn(GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent)
{
    auto& free = Free()[&original];
    while (!free.empty()) {
        Ref<GameObject> ref = free.back();
        free.pop_back();
        GameObject* go = ref.Get();
        if (!go || go->DestroyPending()) continue;  // destroyed with its scene since it came back
        Entry* entry = Lookup(go);
        if (!entry) continue;
        Entry& e = *entry;
        e.out = true;
        // Handles from the copy's earlier spawns stop matching in IsOut: one with generation 1
        // fails once the entry reaches 2.
        ++e.generation;
        if (parent) go->transform().SetParent(parent, false);
        go->transform().SetPositionAndRotation(position, rotation);
        go->SetActive(true);
        return {ref, e.generation};
    }
    GameObject* go = Engine::Instantiate(original, position, rotation, parent);
    if (!go->ActiveSelf()) go->SetActive(true);
    Entry& e = Copies()[go];
    e.self = go;
    e.original = &original;
    e.generation = 1;
    e.out = true;
    return {Ref<GameObject>(go), 1};
}

void ObjectPool::Return(GameObject& copy)
{
    Entry* e = Lookup(&copy);
    if (!e || !e->original) {
        Engine::Destroy(&copy);
        return;
    }
    // A second Return ends here; otherwise the copy would be listed twice and given to two
    // callers.
    if (!e->out) return;
    e->out = false;
    copy.SetActive(false);
    Free()[e->original.Get()].emplace_back(&copy);
}

bool ObjectPool::IsOut(const PoolHandle& h)
{
    GameObject* go = h.object.Get();
    Entry* e = go ? Lookup(go) : nullptr;
    return e && e->out && e->generation == h.generation;
}

bool ObjectPool::IsSpawned(const GameObject& copy)
{
    Entry* e = Lookup(&copy);
    return e && e->out;
}

size_t ObjectPool::FreeCount(const GameObject& original)
{
    size_t n = 0;
    for (auto& r : Free()[&original])
        if (r) ++n;
    return n;
}

void ObjectPool::Clear()
{
    Copies().clear();
    Free().clear();
}
