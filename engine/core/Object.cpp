/*
 * Gives each Object a slot and a generation in one shared table, so a stored pair of numbers can
 * later become a live pointer or nullptr.
 */
#include "engine/core/Object.h"

#include <cassert>

namespace {
// Slot 0 is never used, so a zeroed Ref is empty.
struct SlotTable {
    std::vector<Object*> objects{nullptr};
    std::vector<uint32_t> generations{0};
    std::vector<uint32_t> freeSlots;
};

SlotTable& Table()
{
    static SlotTable table;
    return table;
}
}  // namespace

Object::Object()
{
    SlotTable& t = Table();
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.objects.size());
        t.objects.push_back(nullptr);
        t.generations.push_back(0);
    }
    // The first object in slot 1 gets generation 1 and the next to reuse that slot gets 2, so old
    // handles stop matching.
    generation = ++t.generations[slot];
    t.objects[slot] = this;
}

Object::~Object()
{
    SlotTable& t = Table();
    t.objects[slot] = nullptr;
    t.freeSlots.push_back(slot);
}

Object* Object::Resolve(uint32_t s, uint32_t g)
{
    SlotTable& t = Table();
    // A freed slot keeps its generation until reuse; until then the stored nullptr is the answer.
    if (s >= t.objects.size() || t.generations[s] != g) return nullptr;
    return t.objects[s];
}
