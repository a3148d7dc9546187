#pragma once
// A fresh world installed through the start-up table with the null backends, an empty in-memory
// preference store and the game's row.

#include "EngineFixture.h"

#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Services.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"

class GameTest : public EngineTest {
protected:
    // The game's own asset folder, for tests that run its real scenes.
    static void UseGameAssets() { Resources::SetRoots({MF_BINARY_DIR "/assets", MF_SOURCE_DIR "/assets"}); }
    // Runs frames until the scene is loaded (or the time is up); true when it is.
    bool RunUntilLoaded(const std::string& scene, double maxSeconds = 3)
    {
        for (int i = 0; i < int(maxSeconds / 0.02); ++i) {
            Engine::Frame(0.02);
            if (SceneManager::IsLoaded(scene)) return true;
        }
        return false;
    }
    static bool Click(const std::string& name)
    {
        std::string why;
        bool ok = UiSystem::ClickButtonByName(name, &why);
        EXPECT_TRUE(ok) << why;
        return ok;
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        Device::Reset();
        Device::SetLocaleSource([] { return std::vector<std::string>{"en_US"}; });
        SceneManager::waitForParse = true;
        // The app's start-up table with the null backends and a fresh in-memory store.
        ServiceOptions options;
        options.prefsPath = "";
        options.screenWidth = 1920;
        options.screenHeight = 1080;
        Services::Install(options, {GameServices()});
        Time::timeScale = 1;
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Device::Reset();
    }
};
