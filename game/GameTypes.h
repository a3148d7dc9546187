#pragma once
// The game's row of the start-up table: every subsystem's types, and every subsystem's statics put
// back when the world ends.

#include "engine/services/Services.h"

void RegisterGameTypes();                   // the game's sounds and every game subsystem's behaviours
void InstallGame(ServiceOptions& options);  // the world-end resets of every subsystem's statics
const ServiceRow& GameServices();           // {"Game", RegisterGameTypes, InstallGame}, after the engine's rows
