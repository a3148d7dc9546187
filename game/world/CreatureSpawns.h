#pragma once
// The world's creature spawner as the car and the player's health use it: stopped while the car is
// driven and after a continue. Found as WorldContext::Get<CreatureSpawns>(), which the spawner fills
// as it is made; with none there are no creatures to stop.

#include "engine/core/Behaviour.h"

class CreatureSpawns : public Behaviour {
public:
    ~CreatureSpawns() override;
    virtual void StopSpawn() = 0;   // no more spawning, and every creature it made removed
    virtual void StartSpawn() = 0;  // spawning again, the first a moment later
};
