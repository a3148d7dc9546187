/*
 * Gathers the loader's type registration and static reset behind two functions.
 */
#include "game/flow/loading/LoadingTypes.h"

#include "game/flow/loading/LevelLoader.h"

void RegisterLoadingTypes() { MF_REGISTER(LevelLoader); }
void ResetLoadingStatics() { LevelLoader::ResetStatics(); }
