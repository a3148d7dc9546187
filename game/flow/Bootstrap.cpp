#include "game/flow/Bootstrap.h"

#include "game/flow/loading/LevelLoader.h"

void Bootstrap::Start() { LevelLoader::LoadLevel("MainMenuScene"); }
