#pragma once
// A fresh world with an empty in-memory preference store and the game's types registered.

#include "EngineFixture.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/render/Graphics.h"
#include "engine/controls/Controls.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiSystem.h"
#include "engine/device/Device.h"
#include "engine/prefs/Prefs.h"
#include "game/GameTypes.h"
#include "game/menus/GameLocalization.h"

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
        Prefs::Close();  // later calls use a fresh in-memory store
        Device::Reset();
        Device::SetLocaleSource([] { return std::vector<std::string>{"en_US"}; });
        GameLocalization::cgl = -1;
        RegisterUiTypes();
        RegisterControlTypes();
        RegisterAudioComponents();
        RegisterAnimComponents();
        RegisterNavComponents();
        RegisterPhysicsComponents();
        RegisterRenderComponents();
        RegisterGameTypes();
        SceneManager::Install();
        SceneManager::waitForParse = true;
        UiSystem::Install();
        UiSystem::SetScreenSize(1920, 1080);
        Controls::Install();
        Tweens::Install();
        Audio::Install(nullptr);
        Graphics::Install(nullptr);
        Physics::Install();
        Navigation::Install();
        Time::timeScale = 1;
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Device::Reset();
    }
};
