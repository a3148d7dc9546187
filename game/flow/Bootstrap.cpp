#include "game/flow/Bootstrap.h"

#include "game/loading/LevelLoader.h"

void Bootstrap::Start() { LevelLoader::LoadLevel("MainMenuScene"); }
