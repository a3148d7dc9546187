// The automatic graphics preset: the measurement and its thresholds, what is stored and when it runs
// again, and each preset as the renderer receives it.
#include "GameFixture.h"

#include "engine/core/Time.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/Renderer.h"
#include "game/environment/AutoGraphics.h"
#include "game/flow/MainMenu.h"
#include "game/hud/GuiManager.h"
#include "game/saved/GameSaver.h"

// Drives the preset through a small scene holding one main camera, one sun and one post-process
// volume, the things a preset can change besides the static GraphicsQuality. Some tests go the way
// of play: VisitWorld adds a HUD, which starts a measuring object, whose mean frame rate ends as a
// level in GameSaver. Others call AutoGraphics directly. GameSaver and GraphicsQuality are static,
// so cases set them before acting, and a frame runs between a change and reading it back from the
// renderer.
class AutoGraphicsTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->tag = "MainCamera";
        camera = cameraObject->AddComponent<CameraComponent>();
        sun = GameObject::Create("Sun")->AddComponent<Light>();
        sun->shadows = ShadowMode::None;
        volume = GameObject::Create("Post")->AddComponent<PostProcessVolume>();
        GraphicsQuality::shadowResolution = 512;
        Frames(1);
    }
    // The world's first frame as the HUD sees it, then `seconds` of frames at the given rate.
    void VisitWorld(double frameRate, double seconds)
    {
        GameObject::Create("HUD")->AddComponent<GuiManager>();
        Run(seconds, 1 / frameRate);
    }
    // Counts by object name, finished measurements included, since the object stays in the scene
    // after it has stored its level.
    static int MeasuringObjects() { return int(GameObject::FindAll("AutoGraphics").size()); }

    Ref<CameraComponent> camera;
    Ref<Light> sun;
    Ref<PostProcessVolume> volume;
};

TEST_F(AutoGraphicsTest, TheMeanFrameRateChoosesTheLevel)
{
    // Both sides of each threshold: 45 itself still gives level 1 and only a mean above it gives
    // 2, while 30 and 20 belong to the higher of the levels they divide.
    const struct {
        float mean;
        int level;
    } cases[] = {{45.1f, 2}, {45, 1}, {30, 1}, {29.9f, 0}, {20, 0}, {19.9f, -1}, {5, -1}};
    for (const auto& c : cases) {
        // Without clearing the flag the first case's choice would stand and the later ones would
        // read level 2.
        GameSaver::AutoGraphics = false;
        auto* measuring = GameObject::Create("AutoGraphics")->AddComponent<AutoGraphics>();
        measuring->aFps = c.mean;
        measuring->SetAutoGraphics();
        EXPECT_EQ(GameSaver::CShadows, c.level) << "mean " << c.mean;
        EXPECT_EQ(AutoGraphics::LevelFor(c.mean), c.level) << "mean " << c.mean;
    }
}

// The measured run ends at the cap every run of the platform starts with (and a later run keeps).
TEST_F(AutoGraphicsTest, TheFirstVisitMeasuresThreeSecondsAndStoresItsLevel)
{
    ASSERT_FALSE(GameSaver::AutoGraphics);
    const int runCap = AutoGraphics::RunFrameRate(Device::IsAndroid());
    EXPECT_EQ(Application::targetFrameRate, runCap) << "set at start-up";
    // Eight frames of 0.025 s. The four that follow bring the visit to 0.3 s, past the HUD's wait.
    VisitWorld(40, 0.2);
    EXPECT_EQ(MeasuringObjects(), 0) << "the HUD waits 0.25 s";
    Run(0.1, 1 / 40.0);
    EXPECT_EQ(MeasuringObjects(), 1);
    EXPECT_EQ(Application::targetFrameRate, AutoGraphics::measuringFrameRate);

    // 3.1 s into the visit but only about 2.85 s into the measurement, which began after the HUD's
    // wait; the next 0.3 s take it past three.
    Run(2.8, 1 / 40.0);
    EXPECT_FALSE(GameSaver::AutoGraphics) << "still measuring";
    Run(0.3, 1 / 40.0);
    ASSERT_TRUE(GameSaver::AutoGraphics);
    EXPECT_EQ(GameSaver::CShadows, 1);
    EXPECT_EQ(Application::targetFrameRate, runCap) << "back to the run's cap";
    auto* measuring = GameObject::Find("AutoGraphics")->GetComponent<AutoGraphics>();
    EXPECT_NEAR(measuring->aFps, 40, 0.01);
    // fps holds a running sum and fpsC the number of samples, so their quotient has to be the
    // stored mean.
    EXPECT_NEAR(measuring->fps / float(measuring->fpsC), measuring->aFps, 1e-3);
    EXPECT_EQ(camera->farClipPlane, 300);
    EXPECT_EQ(GraphicsQuality::antiAliasing, 2);

    // A later measurement result changes nothing once the choice is made.
    measuring->aFps = 10;
    measuring->SetAutoGraphics();
    EXPECT_EQ(GameSaver::CShadows, 1);
}

TEST_F(AutoGraphicsTest, ASecondVisitOnlyAppliesTheStoredLevel)
{
    GameSaver::CShadows = 2;
    GameSaver::AutoGraphics = true;
    // Four seconds would be enough for the wait and a whole measurement, and 10 frames a second
    // would have given level -1.
    VisitWorld(10, 4);
    EXPECT_EQ(MeasuringObjects(), 0);
    EXPECT_EQ(Application::targetFrameRate, AutoGraphics::RunFrameRate(Device::IsAndroid())) << "the run's cap";
    EXPECT_EQ(GameSaver::CShadows, 2) << "a slow frame rate does not lower a stored level";
    EXPECT_EQ(camera->farClipPlane, 350);
}

TEST_F(AutoGraphicsTest, ANewGameMeasuresAgain)
{
    VisitWorld(60, 3.5);
    ASSERT_EQ(GameSaver::CShadows, 2);
    // A new game clears the flag and also puts the level back to 1, so the 0 found at the end has
    // to come from the second measurement.
    GameSaver::NewGame();
    EXPECT_FALSE(GameSaver::AutoGraphics);
    EXPECT_EQ(GameSaver::CShadows, 1);

    VisitWorld(25, 3.5);
    EXPECT_EQ(MeasuringObjects(), 2);
    EXPECT_TRUE(GameSaver::AutoGraphics);
    EXPECT_EQ(GameSaver::CShadows, 0);
}

TEST_F(AutoGraphicsTest, TheMainMenuAppliesLevelOneWhenNoneIsStored)
{
    GameObject::Create("Menu")->AddComponent<MainMenu>();
    Frames(1);
    EXPECT_EQ(Graphics::renderer().GetCamera(camera->Id())->farClip, 300);
    const QualitySettings& q = Graphics::renderer().GetQuality();
    EXPECT_EQ(q.antiAliasing, 2);
    EXPECT_EQ(q.shadows, ShadowQuality::Hard);
    EXPECT_EQ(q.shadowResolution, 2048);
    EXPECT_EQ(MeasuringObjects(), 0) << "the menu never measures";
    EXPECT_FALSE(GameSaver::AutoGraphics);
}

TEST_F(AutoGraphicsTest, EachLevelLandsInTheRenderer)
{
    // Rows start from far clip 1000, resolution 512, no sun shadows and post-processing on, so
    // what differs from those is the preset's work. Level 0 alone turns on the sun's shadows and
    // level -1 alone turns post-processing off; on Android levels 1 to 3 see 50 less far, as 250
    // against 300.
    const struct {
        int level;
        bool android;
        float farClip;
        int antiAliasing;
        ShadowQuality shadows;
        int shadowResolution;
        ShadowMode sunShadows;
        bool post;
    } cases[] = {
        {7, false, 1000, 0, ShadowQuality::Hard, 512, ShadowMode::None, true},  // unknown: nothing
        {-1, false, 125, 0, ShadowQuality::None, 512, ShadowMode::None, false},
        {0, false, 200, 0, ShadowQuality::Hard, 1024, ShadowMode::Hard, true},
        {1, false, 300, 2, ShadowQuality::Hard, 2048, ShadowMode::None, true},
        {1, true, 250, 2, ShadowQuality::Hard, 2048, ShadowMode::None, true},
        {2, false, 350, 2, ShadowQuality::Hard, 2048, ShadowMode::None, true},
        {2, true, 300, 2, ShadowQuality::Hard, 2048, ShadowMode::None, true},
        {3, false, 400, 2, ShadowQuality::Hard, 2048, ShadowMode::None, true},
        {3, true, 350, 2, ShadowQuality::Hard, 2048, ShadowMode::None, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.android ? " on Android" : ""));
        // Put back before every row, or one preset would show through in the next: level -1
        // switches the volume off, and level 0 expects it on.
        camera->farClipPlane = 1000;
        GraphicsQuality::Reset();
        // Written after Reset, which could otherwise replace it.
        GraphicsQuality::shadowResolution = 512;
        sun->shadows = ShadowMode::None;
        volume->SetEnabled(true);
        Frames(1);

        AutoGraphics::SetGraphics(c.level, c.android);
        Frames(1);
        Renderer& r = Graphics::renderer();
        EXPECT_EQ(r.GetCamera(camera->Id())->farClip, c.farClip);
        EXPECT_EQ(r.GetQuality().antiAliasing, c.antiAliasing);
        EXPECT_EQ(r.GetQuality().shadows, c.shadows);
        EXPECT_EQ(r.GetQuality().shadowResolution, c.shadowResolution);
        EXPECT_EQ(r.GetLight(sun->Id())->shadows, c.sunShadows);
        EXPECT_EQ(r.GetPostProcess().enabled, c.post);
    }
}

// The walking and the chase camera are both views of the world: the preset's far clip reaches the
// one switched off while walking, and a player's camera made after the preset, but not a camera
// of another kind (the map's).
TEST_F(AutoGraphicsTest, EveryViewOfTheWorldTakesThePresetsFarClip)
{
    auto addCamera = [](const char* name, const char* tag, bool active) {
        GameObject* go = GameObject::Create(name);
        go->tag = tag;
        // Inactive before the component is added, so the camera does not wake until its far clip
        // is set.
        go->SetActive(false);
        auto* c = go->AddComponent<CameraComponent>();
        c->farClipPlane = 600;  // as its data has it, before it wakes
        go->SetActive(active);
        return Ref<CameraComponent>(c);
    };
    Ref<CameraComponent> chase = addCamera("ChaseView", "MainCamera", false);
    Ref<CameraComponent> map = addCamera("MapCamera", "Untagged", false);
    Frames(1);
    // Given while chase is still inactive and before later exists, so the preset has to reach
    // beyond the cameras active at the time of the call.
    AutoGraphics::SetGraphics(-1, false);
    Ref<CameraComponent> later = addCamera("Player camera", "MainCamera", true);
    chase->gameObject().SetActive(true);
    map->gameObject().SetActive(true);
    Frames(1);
    Renderer& r = Graphics::renderer();
    for (const Ref<CameraComponent>& c : {camera, chase, later}) {
        EXPECT_EQ(c->farClipPlane, 125) << c->gameObject().name;
        EXPECT_EQ(r.GetCamera(c->Id())->farClip, 125) << c->gameObject().name;
    }
    EXPECT_EQ(map->farClipPlane, 600);

    AutoGraphics::SetGraphics(2, false);
    for (const Ref<CameraComponent>& c : {camera, chase, later}) EXPECT_EQ(c->farClipPlane, 350);
}

TEST_F(AutoGraphicsTest, ASceneWithoutCameraLightOrVolumeTakesTheRest)
{
    camera->gameObject().SetActive(false);
    sun->gameObject().SetActive(false);
    volume->gameObject().SetActive(false);
    // Level -1 would touch the volume and level 0 the sun, and both set a far clip, so the two
    // calls together reach for each of the absent objects.
    AutoGraphics::SetGraphics(-1);
    AutoGraphics::SetGraphics(0);
    Frames(1);
    // 1024 comes from level 0, so the missing objects did not cut the preset short.
    EXPECT_EQ(Graphics::renderer().GetQuality().shadowResolution, 1024);
}
