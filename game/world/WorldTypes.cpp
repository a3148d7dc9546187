/*
 * Empties the three interface slots, so that nothing from an ended world stays reachable through
 * them.
 */
#include "game/world/WorldTypes.h"

#include "game/world/CreatureSpawns.h"
#include "game/world/HudDisplay.h"
#include "game/world/MushroomCounter.h"

void ResetWorldStatics()
{
    MushroomCounter::current = nullptr;
    HudDisplay::current = nullptr;
    CreatureSpawns::current = nullptr;
}
