/*
 * Keeps a single list of handles for the whole process, indexed by numbers handed out one per call
 * to NextIndex, and grows it when an index first needs a slot.
 */
#include "engine/core/WorldContext.h"

#include <atomic>

namespace {
std::vector<Ref<Object>>& Slots()
{
    static std::vector<Ref<Object>> slots;
    return slots;
}
}  // namespace

size_t WorldContext::NextIndex()
{
    static std::atomic<size_t> next{0};
    return next++;
}

Ref<Object>& WorldContext::Slot(size_t index)
{
    std::vector<Ref<Object>>& slots = Slots();
    // Growing can move the handles, so a reference returned earlier must not be kept across
    // another call.
    if (index >= slots.size()) slots.resize(index + 1);
    return slots[index];
}

void WorldContext::Clear()
{
    for (Ref<Object>& slot : Slots()) slot.Reset();
}

size_t WorldContext::Filled()
{
    size_t n = 0;
    for (const Ref<Object>& slot : Slots())
        if (slot) ++n;
    return n;
}
