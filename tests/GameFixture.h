#pragma once
// A fresh world with an empty in-memory preference store and the game's types registered.

#include "EngineFixture.h"

#include "engine/data/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/prefs/Prefs.h"
#include "game/GameTypes.h"
#include "game/menus/GameLocalization.h"

class GameTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Prefs::Close();  // later calls use a fresh in-memory store
        Device::Reset();
        Device::SetLocaleSource([] { return std::vector<std::string>{"en_US"}; });
        GameLocalization::cgl = -1;
        RegisterGameTypes();
        SceneManager::Install();
        SceneManager::waitForParse = true;
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Device::Reset();
    }
};
