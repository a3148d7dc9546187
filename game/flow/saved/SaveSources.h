#pragma once
// What the world's lower parts read and show through whoever holds them: the running mushroom count
// (a save at a save point writes it), the HUD (the saving panel of a save, the game-over panel
// and the damage overlay of the player's health) and the creature spawner (stopped while the car
// is driven and after a continue). Each is a singleton behaviour held by Ref, so it reads empty
// once its object is gone and nothing calls into a destroyed object. With no counter a save keeps
// the stored count; with no HUD nothing shows; with no spawner there are no creatures to stop.

#include "engine/core/Behaviour.h"

class MushroomCounter : public Behaviour {
public:
    static inline Ref<MushroomCounter> current;  // the counter of this world; it sets itself on waking
    virtual int CMushrooms() const = 0;          // the running count
};

class HudDisplay : public Behaviour {
public:
    static inline Ref<HudDisplay> current;  // the HUD of this world; it sets itself on waking
    virtual void ShowSaving() = 0;          // pauses play behind the saving panel for a moment
    virtual void ShowNotSaved() = 0;        // the same, the panel telling that the game could not be saved
    virtual void ShowGO(bool a) = 0;        // the game-over panel, paused and the music muted, or back to play
    virtual void SetDamage(float a) = 0;    // the full-screen damage overlay's opacity, 0..1
};

class CreatureSpawns : public Behaviour {
public:
    static inline Ref<CreatureSpawns> current;  // the creature spawner of this world; it sets itself on waking
    virtual void StopSpawn() = 0;               // no more spawning, and every creature it made removed
    virtual void StartSpawn() = 0;              // spawning again, the first a moment later
};

void ResetSavedStatics();  // when the world ends: no counter, no display, no spawner
