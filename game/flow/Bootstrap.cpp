/*
 * Sets up ads first, then asks for the menu scene.
 */
#include "game/flow/Bootstrap.h"

#include "game/ads/AdsManager.h"
#include "game/loading/LevelLoader.h"

void Bootstrap::Start()
{
    AdsManager::Init();
    LevelLoader::LoadLevel("MainMenuScene");
}
