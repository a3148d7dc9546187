/*
 * Empties the three shared references so none carries over.
 */
#include "game/flow/saved/SaveSources.h"

void ResetSavedStatics()
{
    MushroomCounter::current = nullptr;
    HudDisplay::current = nullptr;
    CreatureSpawns::current = nullptr;
}
