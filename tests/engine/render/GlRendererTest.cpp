#include "engine/render/GlRenderer.h"
#include "OffscreenGl.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Window.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

// Pixels are packed with red in the top byte, then green, blue and alpha, which the shifts in the
// tests below rely on.
constexpr std::uint32_t Red = 0xff0000ff, Green = 0x00ff00ff, Blue = 0x0000ffff, White = 0xffffffff;

int Brightness(std::uint32_t rgba) { return int(rgba >> 24) + int((rgba >> 16) & 0xff) + int((rgba >> 8) & 0xff); }

// The real GL backend on a hidden window.
class GlRendererTest : public ::testing::TestWithParam<GlApi> {
protected:
    void SetUp() override
    {
        WindowOptions options;
        options.width = 320;
        options.height = 240;
        options.hidden = true;
        options.api = GetParam();
        std::string error;
        window = Window::Open(options, &error);
        // A machine without this kind of context skips the test. Once a window exists, failing to
        // create the renderer is a real failure.
        if (!window) GTEST_SKIP() << "no GL context could be created: " << error;
        ASSERT_EQ(window->IsGles(), GetParam() == GlApi::Gles);
        gl = GlRenderer::Create(*window, &error);
        ASSERT_TRUE(gl) << error;
        ASSERT_EQ(gl->OutputWidth(), window->DrawableWidth());
    }

    void TearDown() override
    {
        // The renderer goes first, because its GL objects belong to the window's context.
        gl.reset();
        window.reset();
    }

    // An unlit red square, 2 m wide, 8 m in front of a camera that looks along -Z over a plain background.
    void SquareScene(Renderer& r, Vec3 at)
    {
        Camera c;
        // A flat clear colour gives the pixels around the square one known value to compare with.
        c.clear = ClearMode::Colour;
        c.clearColour = {0.1f, 0.2f, 0.3f, 1};
        camera = r.CreateCamera(c);
        Material unlit;
        // Without lighting the material colour reaches the screen unchanged, so tests can demand
        // exact red.
        unlit.lit = false;
        unlit.colour = {1, 0, 0, 1};
        r.CreateMeshRenderer(r.CreateMesh(MeshBuilder::Quad({2, 2})), r.CreateMaterial(unlit),
                             glm::translate(Mat4(1), at));
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> gl;
    CameraId camera;
};

TEST_P(GlRendererTest, UnlitSquareLandsAtItsProjectedPixels)
{
    const Vec3 at(1.5f, 0.5f, -8);
    SquareScene(*gl, at);
    gl->RenderFrame();
    Image picture;
    ASSERT_TRUE(gl->ReadPixels(picture));
    ASSERT_EQ(picture.width, gl->OutputWidth());

    std::set<std::uint32_t> colours;
    // Every third pixel in both directions is enough to find both the square and the background.
    for (int y = 0; y < picture.height; y += 3)
        for (int x = 0; x < picture.width; x += 3) colours.insert(picture.PixelAt(x, y));
    EXPECT_GE(colours.size(), 2u) << "the picture is blank";

    const Vec3 centre = gl->WorldToScreen(camera, at);
    EXPECT_EQ(picture.PixelAt(static_cast<int>(centre.x), static_cast<int>(centre.y)), Red);
    // Two pixels inside each projected corner is red, two pixels outside is background.
    const std::uint32_t background = picture.PixelAt(2, 2);
    EXPECT_NE(background, Red);
    for (Vec2 corner : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
        const Vec3 p = gl->WorldToScreen(camera, at + Vec3(corner, 0));
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        // The offsets point away from the square, so subtracting them steps inwards and adding
        // them steps outwards. The two pixel margin keeps rounding at the edge from deciding the
        // result.
        const int dx = corner.x > 0 ? 2 : -2, dy = corner.y > 0 ? 2 : -2;
        EXPECT_EQ(picture.PixelAt(x - dx, y - dy), Red) << "inside corner " << corner.x << "," << corner.y;
        EXPECT_EQ(picture.PixelAt(x + dx, y + dy), background) << "outside corner " << corner.x << "," << corner.y;
    }
}

// Two copies of a white square in one batch, one tinted: each lands where its matrix puts it, the
// tinted one darker in red and blue, and both cast the same shadow-free picture of their shape.
TEST_P(GlRendererTest, ABatchCopysTintShadesItAndLeavesItWhereItStands)
{
    Camera c;
    c.clear = ClearMode::Colour;
    c.clearColour = {0, 0, 0, 1};
    camera = gl->CreateCamera(c);
    Material unlit;
    unlit.lit = false;
    const Vec3 left(-1.5f, 0, -8), right(1.5f, 0, -8);
    const Mat4 copies[] = {glm::translate(Mat4(1), left), WithTint(glm::translate(Mat4(1), right), Vec3(-0.5f, 0, -1))};
    gl->CreateBatch(gl->CreateMesh(MeshBuilder::Quad({2, 2})), gl->CreateMaterial(unlit), copies);
    gl->RenderFrame();
    Image picture;
    ASSERT_TRUE(gl->ReadPixels(picture));
    auto at = [&](Vec3 p) {
        const Vec3 s = gl->WorldToScreen(camera, p);
        return picture.PixelAt(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    EXPECT_EQ(at(left), White);
    const std::uint32_t tinted = at(right);
    EXPECT_NEAR(int(tinted >> 24), 128, 3) << "red halved";
    EXPECT_EQ(int((tinted >> 16) & 0xff), 255) << "green kept";
    EXPECT_EQ(int((tinted >> 8) & 0xff), 0) << "no blue";
    EXPECT_EQ(at(right + Vec3(1.3f, 0, 0)), 0x000000ffu) << "no bigger than its square";
}

TEST_P(GlRendererTest, OverlayQuadsAreUprightAndClipped)
{
    SquareScene(*gl, {0, 0, -8});
    // A 2x2 picture, rows top first: red green / blue white.
    const std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const TextureId quarters = gl->CreateTexture(2, 2, pixels, false);
    // The quad covers pixels 20 to 60, so each texel fills a 20 pixel block and the samples at 30
    // and 50 fall on block centres.
    gl->DrawQuad2D({20, 20, 40, 40}, {0, 0, 1, 1}, quarters, {1, 1, 1, 1});
    // With no texture given, the tint alone supplies the colour.
    gl->DrawQuad2D({100, 20, 30, 30}, {}, {}, {0, 1, 0, 1});
    // The clip applies to quads added after it; the two earlier ones lie outside it and still
    // appear. It leaves x from 200 to 210 of a quad that spans 180 to 240.
    gl->SetClip2D({200, 20, 10, 100});
    gl->DrawQuad2D({180, 20, 60, 60}, {}, {}, {0, 0, 1, 1});
    gl->RenderFrame();
    Image picture;
    ASSERT_TRUE(gl->ReadPixels(picture));
    EXPECT_EQ(picture.PixelAt(30, 50), Red);  // top-left of the quad shows the picture's first row
    EXPECT_EQ(picture.PixelAt(50, 50), Green);
    EXPECT_EQ(picture.PixelAt(30, 30), Blue);
    EXPECT_EQ(picture.PixelAt(50, 30), White);
    EXPECT_EQ(picture.PixelAt(115, 35), Green);
    EXPECT_EQ(picture.PixelAt(205, 40), Blue);  // inside the clip
    EXPECT_NE(picture.PixelAt(190, 40), Blue);  // cut away
    EXPECT_NE(picture.PixelAt(230, 40), Blue);
}

TEST_P(GlRendererTest, MultisamplingAndNeutralGradingKeepFlatColours)
{
    const Vec3 at(0, 0, -8);
    SquareScene(*gl, at);
    if (gl->MaxSamples() < 4) GTEST_SKIP() << "the driver offers only " << gl->MaxSamples() << " samples";
    QualitySettings q;
    q.antiAliasing = 4;
    ASSERT_TRUE(gl->SetQuality(q));
    // Enabled with its default values, so the picture passes through the grading step, which must
    // leave pure red exactly as it was.
    PostProcess neutral;
    neutral.enabled = true;
    gl->SetPostProcess(neutral);
    gl->RenderFrame();
    Image picture;
    ASSERT_TRUE(gl->ReadPixels(picture));
    const Vec3 c = gl->WorldToScreen(camera, at);
    EXPECT_EQ(picture.PixelAt(static_cast<int>(c.x), static_cast<int>(c.y)), Red);

    PostProcess grey = neutral;
    grey.saturation = 0;
    gl->SetPostProcess(grey);
    gl->RenderFrame();
    ASSERT_TRUE(gl->ReadPixels(picture));
    const std::uint32_t p = picture.PixelAt(static_cast<int>(c.x), static_cast<int>(c.y));
    // With no saturation left, red, green and blue must be equal, whatever the grey level is.
    EXPECT_EQ(p >> 24, (p >> 16) & 0xff) << std::hex << p;  // red turned grey
    EXPECT_EQ(p >> 24, (p >> 8) & 0xff) << std::hex << p;
}

// A plate floats over lit ground under a sun from straight above; its shadow falls as dark as the sky
// says: in full under a clear sky, fainter under a deck of cloud, not at all at 0.
TEST_P(GlRendererTest, ShadowsFallAsDarkAsTheSkySays)
{
    Material grey;
    grey.colour = {0.35f, 0.35f, 0.35f, 1};  // nothing lit reaches white
    const MaterialId material = gl->CreateMaterial(grey);
    gl->CreateMeshRenderer(gl->CreateMesh(MeshBuilder::Box({40, 1, 40})), material,
                           glm::translate(Mat4(1), Vec3(0, -0.5f, 0)));
    gl->CreateMeshRenderer(gl->CreateMesh(MeshBuilder::Box({4, 0.2f, 4})), material,
                           glm::translate(Mat4(1), Vec3(0, 2, 0)));
    Camera c;
    c.position = {0, 6, 12};
    c.rotation = QuatEuler(-26.57f, 0, 0);
    camera = gl->CreateCamera(c);
    DirectionalLight sun;
    sun.direction = {0.02f, -1, 0.01f};
    gl->SetLight(gl->CreateLight(), sun);

    const Vec3 shaded = gl->WorldToScreen(camera, {0, 0, 0});
    const Vec3 open = gl->WorldToScreen(camera, {0, 0, 6});
    auto brightness = [&](float sunShadow, const Vec3& at) {
        Sky sky = Sky::ClearDay();
        sky.sunShadow = sunShadow;
        gl->SetSky(sky);
        gl->RenderFrame();
        Image picture;
        EXPECT_TRUE(gl->ReadPixels(picture));
        return Brightness(picture.PixelAt(static_cast<int>(at.x), static_cast<int>(at.y)));
    };
    const int lit = brightness(1, open);
    const int full = brightness(1, shaded), faint = brightness(0.35f, shaded), none = brightness(0, shaded);
    EXPECT_LT(full, lit * 3 / 4) << "no shadow under the plate";
    EXPECT_NEAR(faint, full + (lit - full) * 0.65, 8);  // the sun's share of the light, 65 % back
    EXPECT_NEAR(none, lit, 6);
}

// A post on open ground with the sun low to one side, at the shadow resolutions the graphics presets
// use (the 512 one none does is left out: Mesa's software rasteriser filters it otherwise): its shadow starts
// at its foot (no lit gap between them), its edge goes from shade to light through half-tones wider
// than the map's texels (the filter), and the open ground round it is lit evenly (no acne).
TEST_P(GlRendererTest, ShadowsMeetTheirCastersAndSoftenAtTheirEdges)
{
    Material grey;
    grey.colour = {0.35f, 0.35f, 0.35f, 1};
    const MaterialId material = gl->CreateMaterial(grey);
    gl->CreateMeshRenderer(gl->CreateMesh(MeshBuilder::Quad({40, 40})), material,
                           glm::rotate(Mat4(1), -1.5708f, Vec3(1, 0, 0)));  // one-sided, facing up
    gl->CreateMeshRenderer(gl->CreateMesh(MeshBuilder::Box({0.5f, 2, 0.5f})), material,
                           glm::translate(Mat4(1), Vec3(0, 1, 0)));
    Camera c;
    c.position = {1, 2.5f, 2};
    c.rotation = QuatEuler(-51.34f, 0, 0);  // down at the ground a metre to the post's right
    camera = gl->CreateCamera(c);
    DirectionalLight sun;
    sun.direction = {0.94f, -0.34f, 0};  // low: the shadow falls 5.5 m along +x, the light grazes the ground
    gl->SetLight(gl->CreateLight(), sun);
    gl->SetSky(Sky::ClearDay());

    for (int resolution : {1024, 2048}) {
        QualitySettings q;
        q.shadowResolution = resolution;
        q.shadowDistance = 40;
        ASSERT_TRUE(gl->SetQuality(q));
        gl->RenderFrame();
        Image picture;
        ASSERT_TRUE(gl->ReadPixels(picture));
        auto brightness = [&](Vec3 world) {
            const Vec3 at = gl->WorldToScreen(camera, world);
            EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x < float(picture.width) && at.y < float(picture.height))
                << world.x << ", " << world.z << " is out of the picture";
            return Brightness(picture.PixelAt(static_cast<int>(at.x), static_cast<int>(at.y)));
        };
        const int lit = brightness({1, 0, 1}), shade = brightness({1, 0, 0});
        ASSERT_LT(shade, lit * 3 / 4) << resolution << ": no shadow under the post, or shade on the open ground";
        for (float past : {0.03f, 0.08f, 0.2f})  // from the post's side
            EXPECT_LT(brightness({0.25f + past, 0, 0}), shade + (lit - shade) / 4)
                << resolution << ": lit ground " << past << " m from the foot";
        // Across the shadow's edge (it runs along x at z = 0.25): from shade to light, never back,
        // through half-tones.
        int last = 0, halfTones = 0;
        for (float z = 0.0f; z <= 0.6f; z += 0.005f) {
            const int b = brightness({1, 0, z});
            EXPECT_GE(b, last - 6) << resolution << ": darker again at z " << z;
            last = std::max(last, b);
            halfTones += b > shade + (lit - shade) / 5 && b < lit - (lit - shade) / 5;
        }
        // The filtered rim is wider than one texel of the map (about twice the reach over the
        // resolution), which is as soft as a single lookup gets.
        const float texel = 2 * q.shadowDistance / static_cast<float>(resolution);
        EXPECT_GT(static_cast<float>(halfTones) * 0.005f, 1.1f * texel) << resolution << ": a hard edge";
        for (float x : {-0.3f, 0.6f, 1.6f, 2.4f})
            for (float z : {0.8f, 1.1f})
                EXPECT_NEAR(brightness({x, 0, z}), lit, 10) << resolution << ": open ground at " << x << ", " << z;
    }
}

// The same forest scene on both backends: the null renderer's counts are what GL really issues.
TEST_P(GlRendererTest, DrawCountsMatchTheNullRenderer)
{
    NullRenderer null;
    // Culling depends on the aspect ratio, so both backends need the same output size for their
    // counts to agree.
    null.SetOutputSize(gl->OutputWidth(), gl->OutputHeight());
    for (Renderer* r : {static_cast<Renderer*>(gl.get()), static_cast<Renderer*>(&null)}) {
        const MeshId tree = r->CreateMesh(MeshBuilder::ConiferTree());
        const MaterialId material = r->CreateMaterial({});
        std::vector<Mat4> trees;
        // A 20 by 20 grid, with x from -60 to 54 and z from 40 down to -74. The camera stands at z
        // = 10, so several rows are behind it.
        for (int i = 0; i < 400; ++i)
            trees.push_back(glm::translate(
                Mat4(1), Vec3(static_cast<float>(i % 20) * 6 - 60, 0, static_cast<float>(i / 20) * -6 + 40)));
        r->CreateBatch(tree, material, trees);
        r->CreateMeshRenderer(r->CreateMesh(MeshBuilder::Box({200, 1, 200})), material,
                              glm::translate(Mat4(1), Vec3(0, -0.5f, 0)));
        Camera c;
        c.position = {0, 2, 10};
        c.rotation = QuatEuler(-5, 20, 0);
        r->CreateCamera(c);
        // A second camera looks straight down and draws into the top right corner, so the counts
        // cover two views and both kinds of projection.
        Camera map = c;
        map.projection = Projection::Orthographic;
        map.position = {0, 80, 0};
        map.rotation = QuatEuler(-90, 0, 0);
        map.orthographicSize = 40;
        map.viewport = {0.7f, 0.7f, 0.3f, 0.3f};
        map.depth = 1;
        r->CreateCamera(map);
        r->CreateLight();
        r->SetPostProcess({true, 1.1f, 1.1f, {1, 1, 1, 1}, 0.3f});
        r->DrawQuad2D({5, 5, 30, 30}, {}, {}, {1, 1, 1, 0.5f});
        r->RenderFrame();
    }
    EXPECT_EQ(gl->IssuedDrawCalls(), gl->Stats().drawCalls);
    EXPECT_EQ(gl->Stats().drawCalls, null.Stats().drawCalls);
    EXPECT_EQ(gl->Stats().shadowDrawCalls, null.Stats().shadowDrawCalls);
    EXPECT_EQ(gl->Stats().triangles, null.Stats().triangles);
    EXPECT_EQ(gl->Stats().instances, null.Stats().instances);
    EXPECT_GT(gl->Stats().shadowDrawCalls, 0);
    // With nothing culled, two cameras each drawing 400 trees and the ground in a picture pass and
    // a shadow pass would give 1604.
    EXPECT_LT(gl->Stats().instances, 2 * 2 * 401);  // culling left some trees out of some pass

    // The sky cleared camera draws a gradient: the top of the picture is not the colour of the horizon.
    Image picture;
    ASSERT_TRUE(gl->ReadPixels(picture));
    // Column 10 lies left of the map's viewport, so both samples come from the main camera's view.
    EXPECT_NE(picture.PixelAt(10, picture.height - 2), picture.PixelAt(10, picture.height / 2 + 2));
    // The context name is part of the file name, so the two variants do not write to the same
    // file.
    const std::string path =
        std::string(MF_BINARY_DIR) + "/gl-screenshot-" + (window->IsGles() ? "es" : "core") + ".png";
    ASSERT_TRUE(gl->Screenshot(path));
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(png);
    stbi_image_free(png);
    std::remove(path.c_str());
    EXPECT_EQ(w, gl->OutputWidth());
    EXPECT_EQ(h, gl->OutputHeight());
}

// The suffixes are plain letters and digits because GoogleTest does not accept other characters,
// apart from underscores, in parameter names.
INSTANTIATE_TEST_SUITE_P(Contexts, GlRendererTest, ::testing::Values(GlApi::Gles, GlApi::GlCore), [](const auto& info) {
    return info.param == GlApi::Gles ? std::string("Es3") : std::string("Core33");
});

}  // namespace
