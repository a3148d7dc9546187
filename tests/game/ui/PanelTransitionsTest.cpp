// Panel transitions on real time, and the one click sound.
#include "GameFixture.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioServer.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/ClickSoundPlayer.h"
#include "game/ui/PanelTransitions.h"

using Panels = GameTest;

// The same waits have to be enough at normal speed and at a ten-thousandth of it. On scaled time
// the second pass would hardly move within 0.3 s, and the panel would stay transparent.
TEST_F(Panels, ShowAndHideRunAtFullSpeedWhilePaused)
{
    for (float scale : {1.f, 0.0001f}) {
        Time::timeScale = scale;
        GameObject* panel = GameObject::Create("panel");
        // Starts switched off so that ShowPanel has to activate it. The alpha must be 0 straight
        // after the call, or the panel would flash at full opacity before its first animated
        // frame.
        panel->SetActive(false);
        PanelTransitions::ShowPanel(*panel);
        auto* group = panel->GetComponent<CanvasGroup>();
        ASSERT_NE(group, nullptr) << "a group is added when missing";
        EXPECT_TRUE(panel->ActiveSelf());
        EXPECT_EQ(group->alpha, 0.f);
        // One short frame only, to catch the scale while it is still near its starting value.
        Engine::Frame(0.02);
        EXPECT_GT(panel->transform().LocalScale().x, 1.05f) << "it grows in from 1.1";
        Run(0.3);
        EXPECT_FLOAT_EQ(group->alpha, 1.f) << scale;
        EXPECT_FLOAT_EQ(panel->transform().LocalScale().x, 1.f) << scale;
        PanelTransitions::HidePanel(*panel);
        // Hiding is checked from both sides: still active after 0.1 s, inactive after 0.3 s.
        // Switching the panel off at once would cut off the fade.
        Run(0.1);
        EXPECT_TRUE(panel->ActiveSelf()) << "still there while it fades";
        Run(0.2);
        EXPECT_FALSE(panel->ActiveSelf()) << scale;
        EXPECT_FLOAT_EQ(panel->transform().LocalScale().x, 1.f) << "it keeps its size while hiding";
    }
}

// Showing has to cancel the hide in progress. A hide left running would switch the panel off at
// its end, so the test waits a full second, well past that moment. The second show also restarts
// from alpha 0 instead of going on from the half-faded value.
TEST_F(Panels, APanelShownWhileFadingOutStaysVisible)
{
    GameObject* panel = GameObject::Create("panel");
    PanelTransitions::ShowPanel(*panel);
    Run(0.3);
    PanelTransitions::HidePanel(*panel);
    Run(0.1);
    PanelTransitions::ShowPanel(*panel);
    EXPECT_EQ(panel->GetComponent<CanvasGroup>()->alpha, 0.f) << "shown again from the start";
    Run(1.0);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_FLOAT_EQ(panel->GetComponent<CanvasGroup>()->alpha, 1.f);
}

// Hiding must not switch the panel on just to fade it out. The wait is longer than a normal hide,
// so a late change would be seen too.
TEST_F(Panels, HidingAnInactivePanelLeavesItInactive)
{
    GameObject* panel = GameObject::Create("panel");
    panel->SetActive(false);
    PanelTransitions::HidePanel(*panel);
    Run(0.5);
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(Panels, OneClickSoundObjectPerWorldAndClicksOverlap)
{
    UseGameAssets();
    ClickSoundPlayer::PlayClick();
    ClickSoundPlayer::PlayClick();
    auto players = FindObjectsOfType<ClickSoundPlayer>();
    // The first click makes the object and the second finds it again. Both sounds then run on the
    // same source, which is why its one-shot count is 2.
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->gameObject().GetScene(), Engine::PersistentScene()) << "it survives scene loads";
    auto* source = players[0]->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(Audio::Server().OneShotsPlaying(source->SourceId()), 2) << "two quick clicks overlap";
    // A scene load removes what belongs to the old scene. The player has to outlast it, and the
    // next click must reuse it instead of adding a second one.
    ASSERT_TRUE(SceneManager::LoadScene("Empty"));
    ClickSoundPlayer::PlayClick();
    EXPECT_EQ(FindObjectsOfType<ClickSoundPlayer>().size(), 1u);
}

// The "made already" flag belongs to the world: the first click of the next world makes the object
// again (otherwise that world would never click).
TEST_F(Panels, TheFirstClickOfANewWorldMakesTheClickSoundAgain)
{
    UseGameAssets();
    ClickSoundPlayer::PlayClick();
    ASSERT_EQ(FindObjectsOfType<ClickSoundPlayer>().size(), 1u);
    Engine::Init();
    ServiceOptions options;
    Services::Install(options, {GameServices()});
    // The old object went with its world. A flag that still said it exists would stop the click
    // below from making a new one.
    EXPECT_TRUE(FindObjectsOfType<ClickSoundPlayer>().empty());
    ClickSoundPlayer::PlayClick();
    auto players = FindObjectsOfType<ClickSoundPlayer>();
    ASSERT_EQ(players.size(), 1u);
    // One and not two: the click played before the restart is not counted in the new world.
    EXPECT_EQ(Audio::Server().OneShotsPlaying(players[0]->GetComponent<AudioSource>()->SourceId()), 1);
}
