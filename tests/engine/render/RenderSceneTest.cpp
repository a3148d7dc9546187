/*
 * Loads whole scenes from asset files and checks what arrives at the renderer. The tests change
 * components and quality settings, run a frame and then read sky, fog, lights, quality and draw
 * counts back from the renderer; ambient light is the exception, as it waits for an explicit
 * operation. Refused scenes must leave one log line and no object behind. The last test draws the
 * forest with GL into a hidden window and judges the pixels themselves.
 */
#include "ForestScene.h"
#include "GraphicsFixture.h"
#include "OffscreenGl.h"
#include "engine/data/SceneManager.h"
#include "engine/render/ForestBatch.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/render/Window.h"

#include <cstdlib>

namespace {

// Exact comparison works because the colours are expected to pass through unchanged; a value
// computed on the way would need a tolerance.
bool SameColour(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class RenderSceneTest : public GraphicsTest {
protected:
    AssetDir assets;
};

TEST_F(RenderSceneTest, ForestSceneLoadsAndRenders)
{
    WriteForestScene(assets);
    ASSERT_TRUE(SceneManager::LoadScene("Forest"));
    Frames(1);
    ASSERT_NE(CameraComponent::main(), nullptr);
    EXPECT_EQ(CameraComponent::main()->gameObject().name, "Main Camera");
    const FrameStats& s = R().Stats();
    EXPECT_EQ(R().FrameCount(), 1);
    EXPECT_EQ(s.camerasDrawn, 1);
    EXPECT_GT(s.shadowDrawCalls, 0);
    auto* forest = FindObjectOfType<ForestBatch>();
    ASSERT_NE(forest, nullptr);
    EXPECT_EQ(forest->BatchCount(), 3);
    // InstanceCount is what the batches hold in total, while the stats tell what the frame
    // counted, hence the lower bound in the next check.
    EXPECT_GT(forest->InstanceCount(), 300);
    EXPECT_GT(s.instances, 100) << "terrain, mushrooms and a good part of the forest";
    // Every MeshRenderer in the scene has to be in the main view, so one placed out of sight in
    // the forest scene fails here.
    for (auto* m : FindObjectsOfType<MeshRenderer>()) EXPECT_TRUE(m->isVisible()) << m->gameObject().name;
    EXPECT_TRUE(SameColour(R().GetSky().horizon, Sky::ClearDay().horizon));
    EXPECT_TRUE(R().GetFog().enabled);
    EXPECT_TRUE(SameColour(R().GetFog().colour, Sky::ClearDay().horizon));
    EXPECT_TRUE(R().GetPostProcess().enabled);
    EXPECT_FLOAT_EQ(R().GetLight(FindObjectOfType<Light>()->Id())->intensity, 1.1f);
}

// What a weather change and a graphics preset do through the components.
TEST_F(RenderSceneTest, WeatherAndPresetsReachTheRenderer)
{
    WriteForestScene(assets);
    ASSERT_TRUE(SceneManager::LoadScene("Forest"));
    Frames(1);
    auto* settings = FindObjectOfType<RenderSettings>();
    auto* sun = FindObjectOfType<Light>();
    // A copy, so it still holds the old ambient after the sky has changed.
    const Ambient before = R().GetAmbient();

    sun->intensity = 0.35f;
    settings->skybox = Assets::Load<SkyMaterial>("Rain");
    Frames(1);
    EXPECT_FLOAT_EQ(R().GetLight(sun->Id())->intensity, 0.35f);
    EXPECT_TRUE(SameColour(R().GetSky().zenith, Sky::Rain().zenith));
    EXPECT_TRUE(SameColour(R().GetFog().colour, Sky::Rain().horizon));
    EXPECT_EQ(R().GetSky().cloudCover, 1);
    // The rain's sky brings its thick air; a sky without distances of its own leaves the scene's.
    EXPECT_EQ(R().GetFog().start, settings->skybox->fogStart);
    EXPECT_EQ(R().GetFog().end, settings->skybox->fogEnd);
    // Makes sure the rain's distance really differs from the scene's own; with equal values the
    // checks above could not tell which one was used.
    EXPECT_LT(R().GetFog().end, settings->fogEnd);
    EXPECT_TRUE(SameColour(R().GetAmbient().sky, before.sky)) << "the ambient waits for RefreshAmbient";
    // The operation acts at once: the new ambient is read without another frame.
    ASSERT_TRUE(settings->CallOp("RefreshAmbient"));
    EXPECT_FALSE(SameColour(R().GetAmbient().sky, before.sky));
    settings->skybox = Assets::Load<SkyMaterial>("Cloudy");
    Frames(1);
    EXPECT_GT(R().GetSky().cloudCover, 0);
    // The scene's own distances apply again, so the rain sky overrode them only while it was set.
    EXPECT_EQ(R().GetFog().start, settings->fogStart);
    EXPECT_EQ(R().GetFog().end, settings->fogEnd);

    GraphicsQuality::antiAliasing = 2;
    GraphicsQuality::shadowResolution = 2048;
    FindObjectOfType<PostProcessVolume>()->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(R().GetQuality().antiAliasing, 2);
    EXPECT_EQ(R().GetQuality().shadowResolution, 2048);
    EXPECT_FALSE(R().GetPostProcess().enabled);

    LogCapture log;
    // The setting stays at 3 over three frames, yet only one message may appear, and the renderer
    // keeps the last accepted value, 2.
    GraphicsQuality::antiAliasing = 3;
    Frames(3);
    EXPECT_EQ(log.Count("anti-aliasing"), 1) << "refused once, not every frame";
    EXPECT_EQ(R().GetQuality().antiAliasing, 2);
    GraphicsQuality::shadows = ShadowQuality::None;
    // Moving off the refused value together with the shadow change shows that settings are taken
    // up again after a refusal.
    GraphicsQuality::antiAliasing = 0;
    Frames(1);
    EXPECT_EQ(R().GetQuality().shadows, ShadowQuality::None);
    EXPECT_EQ(R().Stats().shadowDrawCalls, 0);
}

TEST_F(RenderSceneTest, BadDrawingDataIsRefusedWithOneError)
{
    struct Case {
        const char* component;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"type": "Camera", "fields": {"clearMode": "skybox"}})",
         "fields.clearMode: expected \"sky\", \"colour\", \"depth\" or \"nothing\""},
        {R"({"type": "Light", "fields": {"shadows": "soft"}})", "fields.shadows: expected \"none\" or \"hard\""},
        {R"({"type": "MeshRenderer", "fields": {"mesh": {"kind": "donut"}}})",
         "fields.mesh: unknown mesh kind \"donut\""},
        {R"({"type": "MeshRenderer", "fields": {"material": {"color": [1, 0, 0]}}})",
         "fields.material: unknown key \"color\""},
        {R"({"type": "TerrainRenderer", "fields": {"terrainData": "nowhere"}})", "no asset named \"nowhere\""},
        {R"({"type": "RenderSettings", "fields": {"skybox": "Sunny"}})", "no asset named \"Sunny\""},
        {R"({"type": "ForestBatch", "fields": {"kinds": [{"mesh": {"kind": "rock"}, "instances": [[1, 2]]}]}})",
         "fields.kinds: [0]: instances: [0]: expected [x, y, z]"},
    };
    for (const Case& c : cases) {
        // Each round overwrites the same scene file with one object holding the faulty component,
        // so LoadScene has to read the file anew each time; a remembered first version would give
        // the wrong reason from the second round on.
        assets.Write("scenes/Bad.json",
                     std::string(R"({"objects": [{"name": "Broken", "components": [)") + c.component + "]}]}");
        LogCapture log;
        EXPECT_FALSE(SceneManager::LoadScene("Bad", LoadSceneMode::Additive)) << c.component;
        const auto lines = log.Lines();
        // Stops the test unless there is exactly one line, because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << c.component;
        EXPECT_EQ(lines[0].first, LogLevel::Error);
        EXPECT_NE(lines[0].second.find(c.reason), std::string::npos) << lines[0].second;
        EXPECT_EQ(GameObject::Find("Broken"), nullptr);
    }
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 0);
}

// The same scene drawn by the GL renderer, written to the build folder as forest_scene.png to be
// looked at. Skips where no GL context can be had.
class GlSceneTest : public EngineTest {
protected:
    // The window comes first because the GL renderer is created on it, and the renderer is
    // installed before any scene loads. When no window opens, GTEST_SKIP leaves this method and
    // the test body does not run, but TearDown still does; window is then null and resetting it
    // does nothing.
    void SetUp() override
    {
        EngineTest::SetUp();
        WindowOptions options;
        options.width = 640;
        options.height = 360;
        options.hidden = true;
        std::string error;
        window = Window::Open(options, &error);
        if (!window) GTEST_SKIP() << "no GL context could be created: " << error;
        auto gl = GlRenderer::Create(*window, &error);
        ASSERT_TRUE(gl) << error;
        RegisterRenderComponents();
        // Quality settings are static and can carry over from an earlier test, such as one that
        // turned shadows off, so they start from the defaults before this picture's values are
        // set.
        GraphicsQuality::Reset();
        GraphicsQuality::antiAliasing = 2;
        GraphicsQuality::shadowResolution = 2048;
        Graphics::Install(std::move(gl));
        SceneManager::Install();
    }
    void TearDown() override
    {
        EngineTest::TearDown();  // the renderer goes before its window
        window.reset();
    }
    std::unique_ptr<Window> window;
    AssetDir assets;
};

TEST_F(GlSceneTest, ForestSceneLooksRightWayUp)
{
    WriteForestScene(assets);
    ASSERT_TRUE(SceneManager::LoadScene("Forest"));
    Frames(2);
    ASSERT_TRUE(Graphics::Screenshot(MF_BINARY_DIR "/forest_scene.png"));
    Image picture;
    ASSERT_TRUE(Graphics::ReadPixels(picture));
    const int w = picture.width, h = picture.height;
    const auto rgb = [&](int x, int y) {
        // Red sits in the top byte, then green, then blue, and the lowest byte is dropped:
        // 0xFF800040 gives 255, 128, 0.
        const std::uint32_t p = picture.PixelAt(x, y);
        return Vec3(float(p >> 24), float((p >> 16) & 255), float((p >> 8) & 255));
    };
    // Rows count from the bottom, so h - 3 is close to the top edge; a picture stored upside down
    // would swap the two samples and fail.
    const Vec3 sky = rgb(w / 2, h - 3), ground = rgb(w / 2, 3);
    EXPECT_GT(sky.b, sky.r) << "blue sky along the top";
    EXPECT_GT(ground.g, ground.b) << "green ground along the bottom";
    // The red cap stands to the camera's right.
    double sumX = 0;
    int red = 0;
    // Averages the x of all clearly red pixels. In a picture 640 wide the mean has to be above
    // 320, which a mirrored image would miss.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const Vec3 c = rgb(x, y); c.r > 120 && c.g < 70 && c.b < 60) sumX += x, ++red;
    // Has to stop the test, not just record a failure, since the mean below divides by red.
    ASSERT_GT(red, 20);
    EXPECT_GT(sumX / red, w * 0.5);
}

}  // namespace
