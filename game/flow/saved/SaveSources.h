#pragma once
// What a save at a save point reads and shows, provided by whoever holds them in the world: the
// running mushroom count and the saving panel. Each is a singleton behaviour held by Ref, so it
// reads empty once its object is gone and a save never calls into a destroyed object. With no
// counter a save keeps the stored count; with no display it shows nothing.

#include "engine/core/Behaviour.h"

class MushroomCounter : public Behaviour {
public:
    static inline Ref<MushroomCounter> current;  // the counter of this world; it sets itself on waking
    virtual int CMushrooms() const = 0;          // the running count
};

class SavingDisplay : public Behaviour {
public:
    static inline Ref<SavingDisplay> current;  // the HUD of this world; it sets itself on waking
    virtual void ShowSaving() = 0;             // pauses play behind the saving panel for a moment
};

void ResetSavedStatics();  // when the world ends: no counter, no display
