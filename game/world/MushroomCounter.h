#pragma once
// The world's running mushroom count, as a save at a save point writes it and the HUD shows it.
// The mushroom controller is the counter, found as WorldContext::Get<MushroomCounter>(): it fills the
// slot as it is made, and the slot reads empty once its object is gone. With no counter a save keeps
// the stored count.

#include "engine/core/Behaviour.h"

class MushroomCounter : public Behaviour {
public:
    ~MushroomCounter() override;
    virtual int CMushrooms() const = 0;  // the running count
};
