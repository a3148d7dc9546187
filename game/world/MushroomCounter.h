#pragma once
// The world's running mushroom count, as a save at a save point writes it and the HUD shows it.
// The mushroom controller is the counter; it sets itself on waking, and the handle reads empty once
// its object is gone. With no counter a save keeps the stored count.

#include "engine/core/Behaviour.h"

class MushroomCounter : public Behaviour {
public:
    static inline Ref<MushroomCounter> current;  // the counter of this world; it sets itself on waking
    virtual int CMushrooms() const = 0;          // the running count
};
