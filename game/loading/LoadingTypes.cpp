/*
 * Registers LevelLoader, so that scenes and templates can hold it.
 */
#include "game/loading/LoadingTypes.h"

#include "game/loading/LevelLoader.h"

void RegisterLoadingTypes() { MF_REGISTER(LevelLoader); }
