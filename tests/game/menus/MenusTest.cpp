// The boot scene, the main menu over its forest backdrop and its settings panel, run from the game's
// own scenes.
#include "GameFixture.h"

#include "engine/render/CameraComponent.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/flow/MenuBackdrop.h"
#include "game/flow/MenuCameraDrift.h"
#include "game/loading/LevelLoader.h"
#include "game/menus/SettingsMenu.h"
#include "game/saved/GameSaver.h"

#include <algorithm>
#include <climits>

class Menus : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseGameAssets();
    }
    // The menu as a player sees it a moment after start: its backdrop in.
    void OpenMenu()
    {
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // and is reported as failed.
        ASSERT_TRUE(SceneManager::LoadScene("MainMenuScene"));
        ASSERT_TRUE(RunUntilLoaded("MenuForest"));
        Frames(2);
    }
    // Looks in three places, because a backdrop could be half gone: the scene in the loaded list,
    // an object named after it, and a terrain that still draws its data under an object of another
    // name.
    static bool AnythingOfTheBackdrop()
    {
        if (SceneManager::IsLoaded("MenuForest") || GameObject::Find("MenuForest")) return true;
        for (TerrainRenderer* t : FindObjectsOfType<TerrainRenderer>())
            if (t->terrainData && t->terrainData->name == "MenuForest") return true;
        return false;
    }
    // Waits half a second after the click for the panels to change over. Returns null if no
    // settings menu is found, so a caller that uses the pointer checks it first.
    SettingsMenu* OpenSettings()
    {
        OpenMenu();
        Click("btnSettings");
        Run(0.5);
        return FindObjectOfType<SettingsMenu>();
    }
    // A missing object or label gives a text such as "<no label musicText>" rather than a null, so
    // a failed comparison prints which label was not there.
    static std::string Text(const std::string& object)
    {
        GameObject* go = GameObject::Find(object);
        auto* l = go ? go->GetComponent<Label>() : nullptr;
        return l ? l->text : "<no label " + object + ">";
    }
};

TEST_F(Menus, BootGoesToTheMainMenuInTheDeviceLanguage)
{
    // Set before the boot scene loads, because the language is taken from the device once and is
    // then stored.
    Device::SetLocaleSource([] { return std::vector<std::string>{"ru_RU"}; });
    ASSERT_TRUE(SceneManager::LoadScene("Boot"));
    ASSERT_TRUE(RunUntilLoaded("MainMenuScene"));
    Frames(2);
    EXPECT_EQ(Prefs::GetInt("CGL", -1), 1);
    EXPECT_EQ(Text("btnPlay Label"), "ИГРАТЬ") << "buttons show their text in capitals";
    EXPECT_EQ(GameObject::Find("btnX"), nullptr) << "no quit button off Android";
}

TEST_F(Menus, PlayLoadsTheWorldBehindTheLoadingBar)
{
    OpenMenu();
    Time::timeScale = 0.0001f;  // leaving a paused game
    Click("btnPlay");
    EXPECT_EQ(Time::timeScale, 1.f) << "the time scale is restored at once";
    GameObject* canvas = GameObject::Find("CanvasLoading");
    ASSERT_NE(canvas, nullptr);
    auto* bar = canvas->GetComponentInChildren<Slider>(true);
    ASSERT_NE(bar, nullptr);
    // Holds the bar's value from the last frame in which the menu was still loaded.
    float last = -1;
    // Gives up after 200 frames of 0.02 s, four seconds of game time, so a load that never ends
    // fails the check below instead of hanging.
    for (int i = 0; i < 200 && !SceneManager::IsLoaded("WorldFull"); ++i) {
        Engine::Frame(0.02);
        // The pointer does not turn null when the canvas is destroyed with its scene; the check
        // that the menu is still loaded is what keeps the bar from being read after that.
        if (bar && SceneManager::IsLoaded("MainMenuScene")) last = bar->value;
    }
    EXPECT_TRUE(SceneManager::IsLoaded("WorldFull"));
    EXPECT_FALSE(SceneManager::IsLoaded("MainMenuScene"));
    EXPECT_FLOAT_EQ(last, 1.f) << "progress 0.9 fills the bar";
    EXPECT_EQ(GameObject::Find("CanvasLoading"), nullptr) << "the canvas goes with the scene it was made in";
}

// The second load is asked for 0.1 s after the first, while the first is still under way. Both
// make their own loading canvas, yet only the later scene may come in.
TEST_F(Menus, TwoQuickLoadsBothLoadTheLaterScene)
{
    OpenMenu();
    LevelLoader::LoadLevel("WorldFull");
    Run(0.1);
    LevelLoader::LoadLevel("Boot");
    EXPECT_EQ(GameObject::FindAll("CanvasLoading").size(), 2u);
    Run(0.5);
    // The boot scene goes on to the main menu by itself, so either may be the loaded one by now.
    EXPECT_TRUE(SceneManager::IsLoaded("Boot") || SceneManager::IsLoaded("MainMenuScene"));
    EXPECT_FALSE(SceneManager::IsLoaded("WorldFull"));
}

// Opening the menu with startNew set wipes the progress and removes the request, so a later start
// does not wipe again. Music survives at 8, while shadows go from 3 to 1.
TEST_F(Menus, NewGameRequestFromTheWorldIsCarriedOutOnce)
{
    GameSaver::startNew = 1;
    GameSaver::playerMushrooms = 30;
    GameSaver::CShadows = 3;
    GameSaver::CMusic = 8;
    OpenMenu();
    EXPECT_FALSE(Prefs::HasKey("startNew"));
    EXPECT_EQ(GameSaver::playerMushrooms, 0);
    EXPECT_EQ(GameSaver::CShadows, 1) << "the preset applied after the wipe is 1";
    EXPECT_EQ(GameSaver::CMusic, 8);
}

// Levels are stored in tenths: 10 is shown as "100%" and 1 as "10%". The controls list shows one
// object per choice, so with 2 stored "Controls 2" can be found and "Controls 0" cannot.
TEST_F(Menus, SettingsShowTheStoredValues)
{
    GameSaver::CMusic = 10;
    GameSaver::CCamera = 1;
    GameSaver::CControls = 2;
    SettingsMenu* menu = OpenSettings();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Text("musicText"), "100%");
    EXPECT_EQ(Text("cameraText"), "10%");
    EXPECT_TRUE(GameObject::Find("Controls 2"));
    EXPECT_FALSE(GameObject::Find("Controls 0"));
    EXPECT_FALSE(GameObject::Find("panelMain")) << "the first panel faded away";
}

// Levels start at 5. Seven presses up would make 12 and stop at 10, nine down stop at 0 for the
// music but at 1 for the camera, and three up give 8, or "80%". Four presses through the languages
// go 1, 2, 3 and back to 0; the three control layouts come round in three.
TEST_F(Menus, ArrowsWrapTheListsAndClampTheLevels)
{
    struct Case {
        const char* button;
        int presses;
        const char* shownObject;  // for the lists
        const char* label;        // for the levels
        const char* text;
    } cases[] = {
        {"BtnLL", 1, "Language 3", nullptr, nullptr},  // first wraps to last
        {"BtnLR", 4, "Language 0", nullptr, nullptr},  // round the list
        {"BtnCR", 3, "Controls 0", nullptr, nullptr}, {"BtnCL", 1, "Controls 2", nullptr, nullptr},
        {"BtnMR", 7, nullptr, "musicText", "100%"},  // from 50% up, stops at 100%
        {"BtnML", 9, nullptr, "musicText", "0%"},     {"BtnSL", 9, nullptr, "cameraText", "10%"},  // never 0%
        {"BtnSR", 3, nullptr, "cameraText", "80%"},
    };
    for (auto& c : cases) {
        // The presses are counted from the starting values, so what one case has changed must not
        // reach the next: the engine and the fixture are set up again, and the language is stored
        // as 0.
        Engine::Init();
        SetUp();
        Prefs::SetInt("CGL", 0);
        OpenSettings();
        for (int i = 0; i < c.presses; ++i) {
            Click(c.button);
            Frames(1);
        }
        if (c.shownObject) {
            EXPECT_NE(GameObject::Find(c.shownObject), nullptr) << c.button;
        }
        if (c.label) {
            EXPECT_EQ(Text(c.label), c.text) << c.button;
        }
    }
}

// Levels from a damaged store are shown and stepped within their ranges, with one warning each;
// a list index at the end of the int range still wraps.
TEST_F(Menus, StoredLevelsOutsideTheirRangesAreHeldToThem)
{
    // A case without a label uses its text as the name of the list object to find. The lists give
    // no warning and wrap by the end that was passed, not by remainder: INT_MAX divided by 3
    // leaves 1, whose right neighbour would be 2, but the expected choice is 0. Adding 1 to
    // INT_MAX directly would overflow.
    struct Case {
        int music, camera, controls;
        const char* button;
        const char* label;
        const char* text;
        int warnings;
    } cases[] = {
        {INT_MAX, 5, 0, "BtnMR", "musicText", "100%", 1},   {INT_MIN, 5, 0, "BtnML", "musicText", "0%", 1},
        {5, INT_MAX, 0, "BtnSR", "cameraText", "100%", 1},  {5, INT_MIN, 0, "BtnSL", "cameraText", "10%", 1},
        {5, 5, INT_MAX, "BtnCR", nullptr, "Controls 0", 0}, {5, 5, INT_MIN, "BtnCL", nullptr, "Controls 2", 0},
    };
    for (auto& c : cases) {
        Engine::Init();
        SetUp();
        Prefs::SetInt("CGL", 0);
        GameSaver::CMusic = c.music;
        GameSaver::CCamera = c.camera;
        GameSaver::CControls = c.controls;
        // Starts before the menu opens, so a warning given on opening is counted as well as one
        // given on the press. The total must still be one.
        LogCapture log;
        OpenSettings();
        Click(c.button);
        Frames(1);
        if (c.label) EXPECT_EQ(Text(c.label), c.text) << c.button;
        else EXPECT_NE(GameObject::Find(c.text), nullptr) << c.button;
        EXPECT_EQ(log.Count("SettingsMenu: the stored"), c.warnings) << c.button;
    }
}

TEST_F(Menus, BackStoresAndReloadsInTheNewLanguage)
{
    Prefs::SetInt("CGL", 0);
    OpenSettings();
    Click("BtnLR");  // Russian
    Frames(1);
    // Three steps from the default 5 make 8, but the store must still read 5 until btnBack is
    // clicked.
    for (int i = 0; i < 3; ++i) {
        Click("BtnSR");
        Frames(1);
    }
    EXPECT_EQ(GameSaver::CCamera, 5) << "nothing is stored while cycling";
    Click("btnBack");
    EXPECT_EQ(GameSaver::CCamera, 8);
    EXPECT_EQ(GameSaver::CLanguage, 1);
    // Time for the menu to load again; only the reloaded menu shows its buttons in the new
    // language.
    Run(1.0);
    EXPECT_EQ(Text("btnPlay Label"), "ИГРАТЬ");
}

TEST_F(Menus, NewGameFromSettingsKeepsTheStoredSettingsAndDropsEdits)
{
    // Ukrainian is stored, and the press below moves the panel on to 3. As btnBack is never
    // clicked, a new game must keep the 2 and reload the menu in Ukrainian, while the save point
    // and the found mushroom are wiped.
    Prefs::SetInt("CGL", 2);
    GameSaver::playerSPoint = 3;
    GameSaver::SetCheckMushroom(1);
    OpenSettings();
    Click("BtnLR");  // an edit that is thrown away
    Frames(1);
    Click("btnNewGame");
    EXPECT_EQ(GameSaver::CLanguage, 2);
    EXPECT_EQ(GameSaver::playerSPoint, 0);
    EXPECT_FALSE(GameSaver::GetCheckMushroom(1));
    Run(1.0);
    EXPECT_TRUE(SceneManager::IsLoaded("MainMenuScene"));
    EXPECT_EQ(Text("btnPlay Label"), "ГРАТИ");
}

TEST_F(Menus, TheBackdropComesAfterTheMenusFirstFrameAndTheCameraRidesItsGround)
{
    ASSERT_TRUE(SceneManager::LoadScene("MainMenuScene"));
    // One frame is the point of the test: after it the load has been asked for but cannot be
    // finished yet. A second frame could hide a load that started too late.
    Frames(1);
    auto* backdrop = FindObjectOfType<MenuBackdrop>();
    ASSERT_TRUE(backdrop);
    EXPECT_FALSE(SceneManager::IsLoaded("MenuForest")) << "the first frame shows the menu alone";
    ASSERT_TRUE(backdrop->Loading()) << "asked for once that frame was drawn";
    ASSERT_TRUE(RunUntilLoaded("MenuForest"));
    EXPECT_TRUE(SceneManager::IsLoaded("MainMenuScene")) << "loaded beside the menu";

    GameObject* root = GameObject::Find("MenuForest");
    ASSERT_TRUE(root);
    auto* ground = root->GetComponentInChildren<TerrainRenderer>();
    ASSERT_TRUE(ground && ground->terrainData);
    CameraComponent* camera = CameraComponent::main();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->gameObject().name, "Main Camera");
    EXPECT_TRUE(camera->GetComponent<MenuCameraDrift>());
    // Starts far above any real height, so the first sample replaces it.
    float lowest = 1e9f;
    // Samples the drift once a second for a minute and keeps the smallest gap between the camera
    // and the ground right below it. A dip between two samples is not seen.
    for (int i = 0; i < 60; ++i) {
        Run(1);
        const Vec3 p = camera->transform().Position();
        lowest = std::min(lowest, p.y - ground->terrainData->HeightAt(p.x, p.z));
    }
    EXPECT_GT(lowest, 3.5f) << "a few metres over the ground all the way";
}

// The backdrop's ground is the root of the scene its load made, not whatever object of that name
// turns up first.
TEST_F(Menus, TheBackdropFindsItsGroundInItsOwnSceneBesideAnObjectOfTheSameName)
{
    ASSERT_TRUE(SceneManager::LoadScene("MainMenuScene"));
    GameObject::Create("MenuForest");  // in the menu, made before the backdrop's root
    // The backdrop reports trouble under its own name, so a log without "MenuBackdrop:" is how the
    // test knows it took the right ground.
    LogCapture log;
    ASSERT_TRUE(RunUntilLoaded("MenuForest"));
    Frames(2);
    EXPECT_FALSE(log.Contains("MenuBackdrop:"));
}

// A lower level brings the far plane nearer, and -1 also turns shadows off.
TEST_F(Menus, TheStoredPresetAppliesToTheMenusCamera)
{
    struct Case {
        int level;
        float farClip;
        bool shadows;
    } cases[] = {{-1, 125, false}, {0, 200, true}, {2, 350, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GameSaver::CShadows = c.level;
        OpenMenu();
        CameraComponent* camera = CameraComponent::main();
        ASSERT_TRUE(camera && camera->Id());
        EXPECT_EQ(camera->farClipPlane, c.farClip);
        // The component and the renderer hold their own far plane, so both are compared: a preset
        // that reached only the component would not change the picture.
        ASSERT_TRUE(Graphics::renderer().GetCamera(camera->Id()));
        EXPECT_EQ(Graphics::renderer().GetCamera(camera->Id())->farClip, c.farClip) << "as drawn";
        EXPECT_EQ(GraphicsQuality::shadows != ShadowQuality::None, c.shadows);
        EXPECT_EQ(Graphics::renderer().Stats().shadowDrawCalls > 0, c.shadows) << "the forest casts on the ground";
        // Takes the menu away, so the next case opens it afresh under its own level.
        SceneManager::LoadScene("Empty");
    }
}

// The backdrop is a scene of its own beside the menu, so it has to go as well when the world is
// loaded in the menu's place.
TEST_F(Menus, PlayLeavesNothingOfTheBackdrop)
{
    OpenMenu();
    ASSERT_TRUE(Click("btnPlay"));
    ASSERT_TRUE(RunUntilLoaded("WorldFull", 10));
    Frames(2);
    EXPECT_FALSE(AnythingOfTheBackdrop());
    EXPECT_FALSE(SceneManager::IsLoaded("MainMenuScene"));
}

// Left while the backdrop is still being made: its load is cancelled with the menu, instead of
// finishing beside the next scene.
TEST_F(Menus, LeavingBeforeTheBackdropIsInCancelsIt)
{
    ASSERT_TRUE(SceneManager::LoadScene("MainMenuScene"));
    Frames(2);
    auto* backdrop = FindObjectOfType<MenuBackdrop>();
    ASSERT_TRUE(backdrop);
    // Held by a shared pointer, so the operation can still be read after the backdrop that started
    // it is gone with its scene.
    const std::shared_ptr<const AsyncOperation> op = backdrop->Loading();
    ASSERT_TRUE(op);
    // A load that had already finished would leave nothing to cancel, and the checks below would
    // prove nothing.
    ASSERT_FALSE(op->isDone) << "still loading when the menu goes";
    ASSERT_TRUE(SceneManager::LoadScene("Empty"));
    // A few frames in which a load that was not cancelled could still come in.
    Frames(5);
    // A cancelled load counts as done but carries an error; isDone alone would not tell it from
    // one that succeeded.
    EXPECT_TRUE(op->isDone && !op->error.empty()) << "cancelled";
    EXPECT_FALSE(AnythingOfTheBackdrop());
    const std::vector<std::string> names = SceneManager::LoadedSceneNames();
    EXPECT_EQ(names, std::vector<std::string>{"Empty"});
}
