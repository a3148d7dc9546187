// The world's interfaces, found through the world context (engine/core/WorldContext.h): their
// tables are made here once rather than in every file that uses them.
#include "game/world/CreatureSpawns.h"
#include "game/world/HudDisplay.h"
#include "game/world/MushroomCounter.h"

CreatureSpawns::~CreatureSpawns() = default;
HudDisplay::~HudDisplay() = default;
MushroomCounter::~MushroomCounter() = default;
