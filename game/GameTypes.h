#pragma once
// Registers every behaviour of the game with the engine's registry; call once at start-up.
void RegisterGameTypes();
