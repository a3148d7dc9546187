#pragma once
// The handles by which one world's parts find one another: one slot per type, which a component
// fills as it is created and which reads empty once that component's object is gone. Every slot is
// cleared when the world ends, so nothing of one world reaches into the next.
//
//     t.InWorld<HudDisplay>();                          // in GuiManager::Describe: made, it is the world's HUD
//     if (auto* hud = WorldContext::Get<HudDisplay>()) hud->ShowSaving();
//
// A slot is the type asked for, not the component's own: a GuiManager declared InWorld<GuiManager,
// HudDisplay>() fills both. The last made of a type holds its slot. Main thread only.

#include "engine/core/Object.h"

#include <cstddef>
#include <vector>

class WorldContext {
public:
    template <class T>
    static void Set(T* component)  // the world's T from now on; nullptr empties the slot
    {
        Slot(Index<T>()) = Ref<Object>(static_cast<Object*>(component));
    }
    template <class T>
    static T* Get()  // the world's T, or nullptr
    {
        return static_cast<T*>(Slot(Index<T>()).Get());
    }
    template <class T>
    static void Forget(const T* component)  // empties T's slot if it still holds component
    {
        Ref<Object>& slot = Slot(Index<T>());
        if (slot.Get() == static_cast<const Object*>(component)) slot.Reset();
    }
    static void Clear();     // every slot: what the engine does when the world ends
    static size_t Filled();  // slots that hold a live component

private:
    template <class T>
    static size_t Index()
    {
        static const size_t index = NextIndex();
        return index;
    }
    static size_t NextIndex();
    static Ref<Object>& Slot(size_t index);
};
