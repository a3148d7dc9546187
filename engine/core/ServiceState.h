#pragma once
// What every engine service keeps the same way: its state in one place, and its lists of the
// components it serves.
//
//   namespace {
//   struct State { ComponentList<AudioSource> sources; ... };
//   constexpr auto& S = ServiceState<State>;  // S().sources
//   }
//   void Audio::Add(AudioSource* s) { S().sources.Add(s); }
//   void Audio::Remove(AudioSource* s) { S().sources.Remove(s); }

#include "engine/core/Object.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// A service's state, one per process, made on first use; a service puts it back as new with
// `S() = State{}` when its world ends. State is the service's own type in its .cpp's unnamed
// namespace, so no two services share one.
template <class State>
State& ServiceState()
{
    static State s;
    return s;
}

// The components a service serves (enabled, on active objects), in the order they were added.
// Held by Ref, so one destroyed without its Remove reads empty instead of dangling; every Remove
// drops those along with the one removed. A list that is walked while components come and go can
// leave a gap instead (Vacate, in constant time) and close the gaps up later (CloseGaps).
template <class T>
class ComponentList {
public:
    void Add(T* c) { items.push_back(c); }
    void Remove(T* c)  // c, and any that were destroyed without a Remove
    {
        std::erase_if(items, [c](const Ref<T>& r) { return !r || r.Get() == c; });
    }
    // Empties entry i if it holds c; true if it did. The entry stays, empty, until CloseGaps.
    bool Vacate(size_t i, const T* c)
    {
        if (i >= items.size() || items[i].Get() != c) return false;
        items[i] = nullptr;
        ++gaps;
        return true;
    }
    // Closes up the emptied entries (those vacated and those destroyed), keeping the order;
    // moved(c, i) is told each live one's new index.
    template <class F>
    void CloseGaps(F&& moved)
    {
        size_t w = 0;
        for (size_t i = 0; i < items.size(); ++i)
            if (T* c = items[i].Get()) {
                moved(*c, w);
                if (w != i) items[w] = std::move(items[i]);
                ++w;
            }
        items.resize(w);
        gaps = 0;
    }
    size_t Gaps() const { return gaps; }  // entries vacated since the gaps were last closed
    void Clear()
    {
        items.clear();
        gaps = 0;
    }

    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    auto rbegin() const { return items.rbegin(); }
    auto rend() const { return items.rend(); }
    const std::vector<Ref<T>>& Items() const { return items; }  // a copy of this may be walked while the list changes

private:
    std::vector<Ref<T>> items;
    size_t gaps = 0;
};
