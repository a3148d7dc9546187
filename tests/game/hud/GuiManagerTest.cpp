// The HUD: each button's steps and the state they leave (time scale, the controls' opacity, which
// panels show), the count's pulse, the timed notices and their guards.
#include "HudFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/controls/ControlButton.h"
#include "engine/controls/Controls.h"
#include "engine/controls/TouchPad.h"
#include "engine/core/Time.h"
#include "game/environment/MusicManager.h"
#include "game/loading/LevelLoader.h"
#include "game/saved/GameSaver.h"

namespace {
// The result is empty both when the world has no loader and when its loader has not been asked for
// a scene, so an empty answer means nothing has tried to leave.
std::string AskedScene()  // the scene the world's loader was last asked for; "" with no loader
{
    const LevelLoader* loader = WorldContext::Get<LevelLoader>();
    return loader ? loader->s : "";
}
}  // namespace

// Each case starts from play, presses its buttons in order and then compares the whole visible
// state. The cases share one fixture, so the end of the loop has to bring the HUD back to play or
// the next case would start behind a panel.
TEST_F(HudTest, EachButtonLeavesTheGameInItsState)
{
    struct Case {
        const char* what;
        std::vector<std::string> presses;
        float timeScale;
        float controls;
        std::vector<std::string> shown;  // of the panels that start hidden, and panelMain
    };
    const Case cases[] = {
        {"pause", {"btnPause"}, GuiManager::kPausedTimeScale, 0, {"panelBG", "panelPause"}},
        {"pause, resume", {"btnPause", "btnResume"}, 1, 1, {"panelMain"}},
        {"map", {"btnMap"}, GuiManager::kPausedTimeScale, 0, {"panelMap"}},
        {"map, close", {"btnMap", "btnMapX"}, 1, 1, {"panelMain"}},
        {"pause, exit with unsaved mushrooms",
         {"btnPause", "btnExit"},
         GuiManager::kPausedTimeScale,
         0,
         {"panelBG", "panelExit"}},
        {"the warning's back goes straight to play", {"btnPause", "btnExit", "btnBackW"}, 1, 1, {"panelMain"}},
        {"pause, gallery: still paused", {"btnPause", "btnGallery"}, GuiManager::kPausedTimeScale, 0, {"panelGallery"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        counter->count = 3;  // unsaved: the store holds 0
        for (const std::string& b : c.presses) Press(b);
        EXPECT_FLOAT_EQ(Time::timeScale, c.timeScale);
        EXPECT_FLOAT_EQ(ControlsAlpha(), c.controls);
        // Each panel is checked both ways: it must be shown if the case lists it and hidden if it
        // does not. After pause and gallery only panelGallery is listed, so panelBG and panelPause
        // still being up would fail the case.
        for (const char* p :
             {"panelMain", "panelBG", "panelPause", "panelMap", "panelSaving", "panelGO", "panelExit", "panelGallery"})
            EXPECT_EQ(Shown(p), std::find(c.shown.begin(), c.shown.end(), p) != c.shown.end()) << p;
        // The gallery's touch object follows the last press only, so it must be off in the cases
        // that end on another button.
        EXPECT_EQ(input->galleryTP->ActiveSelf(), c.presses.back() == "btnGallery");
        // back to play for the next case
        for (const char* p : {"panelBG", "panelPause", "panelMap", "panelExit", "panelGallery"})
            panels[p]->SetActive(false);
        input->galleryTP->SetActive(false);
        // Closing the panels by hand does not touch the time scale, which this call puts back to 1
        // along with the rest of play.
        gui->PauseGame(false);
    }
    EXPECT_FALSE(buttons["btnLB"]->gameObject().ActiveSelf()) << "never visible";
    // The exit presses above came with 3 mushrooms against a stored 0, so they may only open the
    // warning and must not ask for a scene.
    EXPECT_TRUE(AskedScene().empty()) << "nothing left the world";
}

// Leaving is decided by comparing the count with the saved number: 4 against 4 goes out at once, 5
// against 4 opens panelExit first. New game goes out even with 5 against 4, with no warning
// between, and is the one case that sets startNew.
TEST_F(HudTest, LeavingWarnsOnlyWhenMushroomsAreUnsavedAndANewGameIsAskedFor)
{
    struct Case {
        const char* what;
        int count, saved;
        std::vector<std::string> presses;
        bool leaves;
        int startNew;
    };
    const Case cases[] = {
        {"exit with nothing unsaved", 4, 4, {"btnPause", "btnExit"}, true, 0},
        {"exit with unsaved: the warning", 5, 4, {"btnPause", "btnExit"}, false, 0},
        {"leave anyway", 5, 4, {"btnPause", "btnExit", "btnExitW"}, true, 0},
        {"new game", 5, 4, {"btnPause", "btnNewGame"}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loader outlives a case, so its last request is wiped. Otherwise the MainMenuScene
        // asked for by the first case would still be there in the second, which expects nothing.
        // There may be no loader yet, hence the test for null.
        if (LevelLoader* loader = WorldContext::Get<LevelLoader>()) loader->s.clear();
        // This is static state that the new game case sets to 1; zeroed here, a case that expects
        // 0 shows that its own presses did not set it.
        GameSaver::startNew = 0;
        GameSaver::playerMushrooms = c.saved;
        counter->count = c.count;
        for (const std::string& b : c.presses) buttons.at(b)->Click();
        EXPECT_EQ(AskedScene(), c.leaves ? "MainMenuScene" : "");
        // A case that stays must have the warning open, so a button that did nothing at all would
        // not pass as "did not leave".
        if (c.leaves) EXPECT_FLOAT_EQ(ControlsAlpha(), 0) << "the controls hidden before leaving";
        else EXPECT_TRUE(panels["panelExit"]->ActiveSelf());
        EXPECT_EQ(int(GameSaver::startNew), c.startNew);
        panels["panelExit"]->SetActive(false);
        gui->PauseGame(false);
    }
}

// A save that did not reach the disk shows the saving panel with its could-not-save note, long
// enough to read; a save that did shows the panel without it.
TEST_F(HudTest, ASaveThatFailedSaysSoOnTheSavingPanel)
{
    // The note is a child of the saving panel under the name the GUI's constant gives, and starts
    // switched off, so if it is active later the GUI has switched it on.
    GameObject* note = GameObject::Create(GuiManager::kNotSavedLabel);
    note->transform().SetParent(&panels.at("panelSaving")->transform());
    note->SetActive(false);
    struct Case {
        // The order matters: the saved case in the middle shows that the note from the failure
        // before it is put away, and the last case that it comes back.
        bool saved;
        float seconds;  // real seconds the panel holds the game
    } cases[] = {{false, GuiManager::kNoticeTime}, {true, GuiManager::kSavingTime}, {false, GuiManager::kNoticeTime}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        if (c.saved) gui->ShowSaving();
        else gui->ShowNotSaved();
        Run(0.3);
        EXPECT_TRUE(Shown("panelSaving"));
        EXPECT_EQ(note->ActiveSelf(), !c.saved);
        EXPECT_FLOAT_EQ(Time::timeScale, GuiManager::kPausedTimeScale);
        // With the 0.3 s already run this stops 0.1 s short of the notice's end, so the panel must
        // still be up. The next run goes to 0.4 s past the end, where time flows again, and the
        // last to 0.8 s past it, which leaves the panel time to fade out.
        Run(c.seconds - 0.4);
        EXPECT_TRUE(Shown("panelSaving"));
        Run(0.5);
        EXPECT_FLOAT_EQ(Time::timeScale, 1);
        Run(0.4);
        EXPECT_FALSE(Shown("panelSaving"));
    }
}

// The game-over panel's menu button leaves as the pause panel's exit does: at once with nothing
// unsaved, otherwise through the same warning, whose Back returns to the game-over panel.
TEST_F(HudTest, TheGameOverMenuButtonWarnsAsExitDoesAndBackReturnsToGameOver)
{
    // The warning's Back button has two ways to go: to play when the pause panel opened the
    // warning, to the game-over panel when that did. These cases cover the second way, including
    // opening the warning again after coming back.
    struct Case {
        const char* what;
        int count;
        std::vector<std::string> presses;
        bool leaves;
        std::vector<std::string> shown;  // of panelGO, panelExit, panelBG, panelMain
    };
    const Case cases[] = {
        {"nothing unsaved: straight out", 4, {"btnGOMenu"}, true, {"panelGO", "panelBG"}},
        {"unsaved: the warning", 5, {"btnGOMenu"}, false, {"panelExit", "panelBG"}},
        {"leave anyway", 5, {"btnGOMenu", "btnExitW"}, true, {"panelExit", "panelBG"}},
        {"back: game over again, still paused", 5, {"btnGOMenu", "btnBackW"}, false, {"panelGO", "panelBG"}},
        {"and again", 5, {"btnGOMenu", "btnBackW", "btnGOMenu"}, false, {"panelExit", "panelBG"}},
    };
    // The stored number stays at 4 for the whole test, so a count of 4 has nothing unsaved and a
    // count of 5 has one mushroom to lose.
    GameSaver::playerMushrooms = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (LevelLoader* loader = WorldContext::Get<LevelLoader>()) loader->s.clear();
        counter->count = c.count;
        gui->ShowGO(true);
        Run(0.5);
        for (const std::string& b : c.presses) Press(b);
        EXPECT_EQ(AskedScene(), c.leaves ? "MainMenuScene" : "");
        // Only the cases that stay are held to the paused time scale; for those that leave, the
        // scene asked for is what counts.
        if (!c.leaves) {
            EXPECT_FLOAT_EQ(Time::timeScale, GuiManager::kPausedTimeScale);
        }
        EXPECT_FLOAT_EQ(ControlsAlpha(), 0);
        // No case lists panelMain, so this also checks that play's own panel stays hidden through
        // the warning and back.
        for (const char* p : {"panelGO", "panelExit", "panelBG", "panelMain"})
            EXPECT_EQ(Shown(p), std::find(c.shown.begin(), c.shown.end(), p) != c.shown.end()) << p;
        // Several cases end with the warning open, and ShowGO(false) is not relied on to close it,
        // so it is closed by hand before the next round.
        panels["panelExit"]->SetActive(false);
        gui->ShowGO(false);
        Run(0.5);
    }
    // The pause panel's warning still leads back to play afterwards.
    counter->count = 5;
    // The last case above ended inside a warning opened from game over, without pressing Back. If
    // that origin were still remembered, Back would bring up panelGO here instead of returning to
    // play.
    for (const char* b : {"btnPause", "btnExit", "btnBackW"}) Press(b);
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(Shown("panelMain"));
    EXPECT_FALSE(Shown("panelGO"));
}

// The second ShowSaving comes 1.0 s in and must not start the time again. At 1.45 s the panel is
// still up from the first call; had the second restarted the wait, it would last until 2.5 s and
// the checks at 1.85 s would fail.
TEST_F(HudTest, SavingPausesBehindItsPanelForOneAndAHalfRealSecondsOnce)
{
    gui->ShowSaving();
    EXPECT_FLOAT_EQ(Time::timeScale, GuiManager::kPausedTimeScale);
    EXPECT_TRUE(Shown("panelSaving"));
    EXPECT_FALSE(Shown("panelMain"));
    Run(1.0);
    gui->ShowSaving();  // while it runs: nothing more
    Run(0.45);
    EXPECT_TRUE(Shown("panelSaving"));
    Run(0.4);  // 1.85 s: over, and faded out
    EXPECT_FALSE(Shown("panelSaving"));
    EXPECT_FALSE(Shown("panelBG"));
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    EXPECT_FLOAT_EQ(ControlsAlpha(), 1);
    EXPECT_TRUE(Shown("panelMain"));
}

TEST_F(HudTest, GameOverPausesBehindItsPanelWithTheMusicMutedAndTheContinueButtonPlaysOn)
{
    GameObject* musicObject = GameObject::Create("MusicManager");
    // The source sits on the music manager's own object and is playing before the panel opens, so
    // the mute is tested on a running track.
    auto* source = musicObject->AddComponent<AudioSource>();
    source->clip = std::make_shared<AudioClip>("track", std::vector<float>(60000, 0.1f), 1000);
    musicObject->AddComponent<MusicManager>();
    source->Play();

    gui->ShowGO(true);
    Run(0.5);
    EXPECT_FLOAT_EQ(Time::timeScale, GuiManager::kPausedTimeScale);
    EXPECT_TRUE(Shown("panelGO"));
    EXPECT_TRUE(Shown("panelBG"));
    EXPECT_TRUE(source->mute);
    EXPECT_TRUE(source->isPlaying()) << "muted, not stopped";
    // Closing the panel has to undo everything opening it did: the mute, the time scale and the
    // hidden controls.
    gui->ShowGO(false);
    Run(0.5);
    EXPECT_FALSE(Shown("panelGO"));
    EXPECT_FALSE(source->mute);
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    EXPECT_FLOAT_EQ(ControlsAlpha(), 1);
}

// The pulse must read the latest total when it ends, not keep the one it started with. It starts
// with 4, and 5 and 6 arrive 0.1 s in; at 0.35 s the text must be 6, where a pulse that had kept
// its first total would write 4 over it.
TEST_F(HudTest, ATotalArrivingDuringTheCountsPulseShowsAtOnceAndTheEndShowsTheLatest)
{
    Label* label = gui->labelMushrooms.Get();
    gui->SetMushrooms(3);
    EXPECT_EQ(label->text, "3");
    gui->SetAddMushrooms(4);
    EXPECT_EQ(label->text, "3") << "the new total shows when the pulse is done";
    Run(0.1);
    EXPECT_GT(label->transform().LocalScale().x, 1.0f);
    gui->SetAddMushrooms(5);
    EXPECT_EQ(label->text, "5") << "at once, no second pulse";
    gui->SetAddMushrooms(6);
    Run(0.25);  // the pulse's 0.3 s are over
    EXPECT_EQ(label->text, "6");
    Run(0.4);
    EXPECT_FLOAT_EQ(label->transform().LocalScale().x, 1.0f) << "it grew and shrank back";
    EXPECT_FLOAT_EQ(gui->spriteMushrooms->transform().LocalScale().x, 1.0f);
}

// Red and white both have a full red channel, so the green one tells them apart: 0 during the
// pulse, 1 again at 0.4 s when it is over.
TEST_F(HudTest, ACountOfZeroPulsesRedThenWhite)
{
    const Label* label = gui->labelMushrooms.Get();
    const UiImage* image = gui->spriteMushrooms->GetComponent<UiImage>();
    gui->SetAddMushrooms(0);
    EXPECT_EQ(label->color.r, 1.0f);
    EXPECT_EQ(label->color.g, 0.0f);
    EXPECT_EQ(image->color.g, 0.0f);
    Run(0.4);
    EXPECT_EQ(label->color.g, 1.0f);
    EXPECT_EQ(image->color.g, 1.0f);
    EXPECT_EQ(label->text, "0");
}

TEST_F(HudTest, TheNewKindAndCarLabelsShowForTwoAndAHalfRealSecondsAndAreNotExtended)
{
    // At this scale the 2.8 s run below is only 0.00028 s of game time, so labels counting game
    // time would still be showing at the end.
    Time::timeScale = 0.0001f;  // paused: the labels keep real time
    gui->ShowAddLabel();
    gui->ShowCarLabel();
    EXPECT_TRUE(Shown("addLabel"));
    EXPECT_TRUE(Shown("carLabel"));
    Run(2.0);
    // If these calls at 2.0 s extended the labels, they would stay until 4.5 s and the checks at
    // 2.8 s would fail.
    gui->ShowAddLabel();  // while they show: nothing
    gui->ShowCarLabel();
    Run(0.8);  // 2.8 s: hidden, faded out
    EXPECT_FALSE(Shown("addLabel"));
    EXPECT_FALSE(Shown("carLabel"));

    gui->ShowCarIn(true);
    gui->ShowCarOut(false);
    EXPECT_TRUE(buttons["btnCarIn"]->gameObject().ActiveSelf());
    EXPECT_FALSE(buttons["btnCarOut"]->gameObject().ActiveSelf());
}

// The notices are play's: every panel that pauses play takes them away, the gallery too (it is
// opened from the pause panel).
TEST_F(HudTest, NoNoticeShowsOverAPanelOpenedWhileItShows)
{
    for (const char* opens : {"btnPause", "btnMap"}) {
        SCOPED_TRACE(opens);
        gui->ShowAddLabel();
        gui->ShowPoisonLabel();
        gui->ShowCarLabel();
        Run(0.2);
        // All three must be up before the press, or the checks after it would pass on notices that
        // never showed.
        ASSERT_TRUE(Shown("addLabel") && Shown("poisonLabel") && Shown("carLabel"));
        Press(opens);
        EXPECT_FALSE(Shown("addLabel"));
        EXPECT_FALSE(Shown("poisonLabel"));
        EXPECT_FALSE(Shown("carLabel"));
        if (std::string(opens) == "btnPause") {
            Press("btnGallery");
            EXPECT_FALSE(Shown("addLabel"));
            EXPECT_FALSE(Shown("poisonLabel"));
        }
        // This outlasts the two and a half seconds of the new kind and car labels, so in the next
        // round showing them is not taken for a repeat call while they still run.
        Run(3);
        gui->PauseGame(false);
    }
}

// A running pulse makes a new total show at once, and a running notice makes a repeat call do
// nothing. Switching the object off ends the routines midway, so those guards must be cleared too,
// or the count would never pulse and the label never show again.
TEST_F(HudTest, SwitchedOffMidwayItsCountAndNoticesWorkAgainWhenBack)
{
    gui->SetAddMushrooms(2);
    gui->ShowAddLabel();
    gui->gameObject().SetActive(false);  // their routines end here
    gui->gameObject().SetActive(true);
    // The label is hidden by hand so that finding it shown below can only come from the new
    // ShowAddLabel call.
    panels["addLabel"]->SetActive(false);
    gui->SetAddMushrooms(3);
    EXPECT_NE(gui->labelMushrooms->text, "3") << "a new pulse, not a total written at once";
    gui->ShowAddLabel();
    EXPECT_TRUE(Shown("addLabel"));
    Run(0.4);
    EXPECT_EQ(gui->labelMushrooms->text, "3");
}

// Every panel that holds the game hides the on-screen controls, and hidden they take no input: no
// finger or key takes a mushroom behind the panel and no drag turns the player, until play resumes.
TEST_F(HudTest, ControlsHiddenByAPanelTakeNoInputUntilPlayResumes)
{
    GameObject* walk = GameObject::Create("WalkControls");
    // The button and the pad hang under the input object, so they belong to the controls that the
    // panels hide.
    walk->transform().SetParent(&input->transform(), false);
    auto* take = GameObject::Create("btnTake")->AddComponent<ControlButton>();
    take->transform().SetParent(&walk->transform(), false);
    take->key = "E";
    int takes = 0;
    take->AddReleaseListener([&takes] { ++takes; });
    auto* pad = GameObject::Create("LookPad")->AddComponent<TouchPad>();
    pad->transform().SetParent(&walk->transform(), false);

    // Tries each way in once: a finger on the take button, its key, then a drag on the pad. Frames
    // run between down and up so that each change is seen, and everything is let go at the end so
    // nothing stays held into the next try. The axis is read before the finger lifts, while the
    // drag still counts.
    auto tryEverything = [&] {
        PointerEvent finger{7, Vec2(0), Vec2(0), 1};
        take->OnPointerDown(finger);
        Frames(1);
        take->OnPointerUp(finger, true);
        Controls::SetKey("E", true);
        Frames(1);
        Controls::SetKey("E", false);
        Frames(1);
        pad->OnPointerDown(finger);
        pad->OnPointerMove({7, Vec2(30, 0), Vec2(30, 0), 1});
        Frames(1);
        float turned = Controls::GetAxis("MouseX");
        pad->OnPointerUp(finger, true);
        Frames(1);
        return turned;
    };
    // Each case pairs the way a panel takes hold of the game with the way play comes back. Saving
    // has no button for it, so its resume just waits out the notice's time.
    struct Case {
        const char* what;
        std::function<void()> hold, resume;
    };
    const Case cases[] = {
        {"pause", [&] { Press("btnPause"); }, [&] { Press("btnResume"); }},
        {"map", [&] { Press("btnMap"); }, [&] { Press("btnMapX"); }},
        {"exit warning",
         [&] {
             counter->count = 2;  // unsaved
             Press("btnPause");
             Press("btnExit");
         },
         [&] { Press("btnBackW"); }},
        {"saving", [&] { gui->ShowSaving(); }, [&] { Run(GuiManager::kSavingTime + 0.1); }},
        {"game over", [&] { gui->ShowGO(true); }, [&] { gui->ShowGO(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left this at 2, and the button is made live again below, so a count of
        // zero behind the panel is the panel's doing.
        takes = 0;
        take->SetLive(true);
        c.hold();
        EXPECT_EQ(tryEverything(), 0) << "no drag turns the player";
        EXPECT_EQ(takes, 0) << "nothing taken behind the panel";
        c.resume();
        EXPECT_FLOAT_EQ(Time::timeScale, 1);
        // The same input must work once play is back, which shows that the zeros above came from
        // the panel and not from controls that never worked. This call also makes the two takes
        // counted next, so it has to come first.
        EXPECT_NE(tryEverything(), 0);
        EXPECT_EQ(takes, 2) << "the finger and the key, once play is back";
    }
}
