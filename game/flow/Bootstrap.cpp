#include "game/flow/Bootstrap.h"

#include "game/flow/LevelLoader.h"

void Bootstrap::Start() { LevelLoader::LoadLevel("MainMenuScene"); }
