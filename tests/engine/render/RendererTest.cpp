/*
 * Drives a renderer through its null implementation and judges it by its counters, its stored
 * state and the errors it logs. Each test builds its own NullRenderer, so ids and settings don't
 * carry over from one test to the next. The usual path is to create meshes, materials and cameras,
 * change one thing, call RenderFrame and then read Stats, which describes the latest frame.
 * LogCapture gathers the lines logged while it is in scope, and Errors counts those at error
 * level.
 */
#include "engine/core/Log.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/NullRenderer.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

Mat4 At(Vec3 p) { return glm::translate(Mat4(1), p); }

int Errors(const LogCapture& log)
{
    // The comparison adds 1 for a line at Error level and 0 for any other, so warnings leave the
    // count as it is.
    int n = 0;
    for (const auto& [level, line] : log.Lines()) n += level == LogLevel::Error;
    return n;
}

TEST(Renderer, BadInputLogsOneErrorAndChangesNothing)
{
    NullRenderer r;
    const MeshId box = r.CreateMesh(MeshBuilder::Box(Vec3(1)));
    const MaterialId material = r.CreateMaterial({});
    const CameraId camera = r.CreateCamera();
    const MeshRendererId renderer = r.CreateMeshRenderer(box, material);
    // Eight bytes are two RGBA pixels; a 2 x 2 texture takes 2 * 2 * 4 = 16, so the sizes
    // disagree.
    const std::vector<std::uint8_t> twoPixels(8, 255);

    MeshData badIndex = MeshBuilder::Box(Vec3(1));
    // The box has 24 vertices, so its valid indices run from 0 to 23 and 99 points past the end.
    badIndex.indices.back() = 99;
    MeshData badNormals = MeshBuilder::Box(Vec3(1));
    badNormals.normals.pop_back();
    Camera inverted;
    inverted.nearClip = 10;
    inverted.farClip = 5;
    Camera flat;
    flat.fieldOfView = 0;
    QualitySettings threeSamples;
    threeSamples.antiAliasing = 3;
    QualitySettings oddShadows;
    oddShadows.shadowResolution = 700;
    Fog backwards{true, {}, 50, 20};
    DirectionalLight nowhere;
    nowhere.direction = Vec3(0);

    // Each call turns its own kind of failure into true: a null id, a false result or a zero
    // vector. The setters that return nothing just answer true, so for them the logged error is
    // the whole check.
    const struct {
        const char* name;
        std::function<bool()> call;  // true when the call reports failure
    } cases[] = {
        {"mesh index out of range", [&] { return !r.CreateMesh(badIndex); }},
        {"normal count mismatch", [&] { return !r.CreateMesh(badNormals); }},
        {"empty mesh", [&] { return !r.CreateMesh(MeshData{}); }},
        {"update with a bad mesh", [&] { return !r.UpdateMesh(box, badIndex); }},
        {"texture bytes mismatch", [&] { return !r.CreateTexture(2, 2, twoPixels); }},
        {"texture of no size", [&] { return !r.CreateTexture(0, 5, {}); }},
        {"near beyond far", [&] { return !r.CreateCamera(inverted); }},
        {"zero field of view", [&] { return !r.SetCamera(camera, flat); }},
        {"three samples", [&] { return !r.SetQuality(threeSamples); }},
        {"700 texel shadows", [&] { return !r.SetQuality(oddShadows); }},
        {"fog ending before it starts", [&] { return !r.SetFog(backwards); }},
        {"light with no direction", [&] { return !r.CreateLight(nowhere); }},
        {"renderer of a missing mesh", [&] { return !r.CreateMeshRenderer(MeshId{999}, material); }},
        {"batch of a missing material", [&] { return !r.CreateBatch(box, MaterialId{999}, {}); }},
        {"zero output size", [&] { return !r.SetOutputSize(0, 720); }},
        {"layer 32",
         [&] {
             // Layers are bits of a 32-bit culling mask, so 31 is the last one that fits.
             r.SetLayer(renderer, 32);
             return true;
         }},
        {"unknown mesh renderer",
         [&] {
             r.SetWorldMatrix(MeshRendererId{999}, Mat4(1));
             return true;
         }},
        {"unknown camera", [&] { return r.WorldToScreen(CameraId{999}, Vec3(1)) == Vec3(0); }},
        {"screenshot before any frame", [&] { return !r.Screenshot("/tmp/never.png"); }},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps the error of an earlier case out of this count.
        LogCapture log;
        EXPECT_TRUE(c.call()) << c.name;
        EXPECT_EQ(Errors(log), 1) << c.name;
    }
    EXPECT_EQ(r.GetMesh(box)->positions.size(), 24u);
    // The rejected values never got in: the camera keeps 60 degrees rather than 0, and the quality
    // keeps 0 samples and 1024 texels rather than 3 and 700.
    EXPECT_EQ(r.GetCamera(camera)->fieldOfView, 60);
    EXPECT_EQ(r.GetQuality().antiAliasing, 0);
    EXPECT_EQ(r.GetQuality().shadowResolution, 1024);
    EXPECT_FALSE(r.GetFog().enabled);
    EXPECT_EQ(r.OutputWidth(), 1280);

    // A frame now exists, so the screenshots below fail because of their paths and not for want of
    // a picture.
    r.RenderFrame();
    LogCapture log;
    EXPECT_FALSE(r.Screenshot("/nonexistent-folder/shot.png"));
    // On Linux /dev/full opens normally and refuses the data as it is written, so this covers a
    // failure after the file is open.
    EXPECT_FALSE(r.Screenshot("/dev/full")) << "a full disk fails the screenshot";
    EXPECT_EQ(Errors(log), 2);
    EXPECT_TRUE(log.Contains("No space left on device"));
}

TEST(Renderer, DestroyedResourcesStopDrawingWithoutFaults)
{
    NullRenderer r;
    const MeshId box = r.CreateMesh(MeshBuilder::Box(Vec3(1)));
    const MaterialId material = r.CreateMaterial({});
    r.CreateCamera();
    // The single renderer and the two-tree batch share one mesh and one material, giving 1 + 2 = 3
    // instances.
    const MeshRendererId single = r.CreateMeshRenderer(box, material, At({0, 0, -5}));
    const Mat4 trees[] = {At({1, 0, -6}), At({-1, 0, -6})};
    r.CreateBatch(box, material, trees);
    r.RenderFrame();
    EXPECT_EQ(r.Stats().instances, 3);

    // Destroying the shared material stops both its users, yet their own ids stay valid: single is
    // given a new material below.
    r.DestroyMaterial(material);
    r.RenderFrame();
    EXPECT_EQ(r.Stats().instances, 0);
    EXPECT_FALSE(r.IsVisibleToAnyCamera(single));

    const MaterialId other = r.CreateMaterial({});
    // The batch still refers to the destroyed material, so the single renderer alone comes back.
    r.SetMeshRendererMaterial(single, other);
    r.RenderFrame();
    EXPECT_EQ(r.Stats().instances, 1);
    // The material is intact this time; a missing mesh is enough by itself to skip the renderer.
    r.DestroyMesh(box);
    r.RenderFrame();
    EXPECT_EQ(r.Stats().instances, 0);
    EXPECT_EQ(r.Stats().drawCalls, 1);  // the sky
}

// The draw calls of one frame: shadow casters, a sky per sky-cleared camera, one per mesh renderer and
// one per batch per camera, one for post-processing, one per overlay run.
TEST(Renderer, CountsDrawsPassByPass)
{
    NullRenderer r;
    const MeshId box = r.CreateMesh(MeshBuilder::Box(Vec3(1)));
    const MaterialId solid = r.CreateMaterial({});
    Material glass;
    glass.alphaBlend = true;
    glass.colour.a = 0.5f;
    const MaterialId clear = r.CreateMaterial(glass);
    r.CreateCamera();
    const MeshRendererId a = r.CreateMeshRenderer(box, solid, At({0, 0, -5}));
    r.CreateMeshRenderer(box, clear, At({1, 0, -5}));
    std::vector<Mat4> trees;
    // Thirty trees in five rows of six: x runs from -3 to 2 and z from -10 to -14, so the whole
    // batch is in view.
    for (int i = 0; i < 30; ++i)
        trees.push_back(At({static_cast<float>(i % 6) - 3, 0, -10 - static_cast<float>(i / 6)}));
    r.CreateBatch(box, solid, trees);

    r.RenderFrame();
    EXPECT_EQ(r.Stats().drawCalls, 4);  // no light yet: sky, box, glass, batch
    EXPECT_EQ(r.Stats().shadowDrawCalls, 0);
    EXPECT_EQ(r.Stats().instances, 32);

    const LightId sun = r.CreateLight();
    r.RenderFrame();
    EXPECT_EQ(r.Stats().shadowDrawCalls, 2);  // box and batch; blended glass casts none
    // The four calls from before plus the two shadow casters: drawCalls includes the shadow pass.
    EXPECT_EQ(r.Stats().drawCalls, 6);
    // The sky is one triangle and a box has 12. The camera sees 32 boxes and the shadow pass draws
    // 31, leaving out the glass, which makes 1 + 12 * 63 = 757.
    EXPECT_EQ(r.Stats().triangles, 1 + 12 * (32 + 31));

    // With the box opted out, the batch is the one caster left.
    r.SetCastShadows(a, false);
    r.RenderFrame();
    EXPECT_EQ(r.Stats().shadowDrawCalls, 1);

    QualitySettings q = r.GetQuality();
    q.shadows = ShadowQuality::None;
    // SetQuality takes the whole settings, so q starts as a copy of the current ones and only its
    // shadow field changes.
    r.SetQuality(q);
    r.RenderFrame();
    EXPECT_EQ(r.Stats().shadowDrawCalls, 0);
    q.shadows = ShadowQuality::Hard;
    r.SetQuality(q);
    Sky deck = Sky::Rain();
    r.SetSky(deck);
    r.RenderFrame();
    EXPECT_EQ(r.Stats().shadowDrawCalls, 1);  // faint shadows still take the pass
    deck.sunShadow = 0;
    r.SetSky(deck);
    r.RenderFrame();
    EXPECT_EQ(r.Stats().shadowDrawCalls, 0);
    // The sky with sunShadow 0 is replaced first, so the last case doesn't carry over into the
    // check of the light's own shadow mode.
    r.SetSky(Sky::ClearDay());
    DirectionalLight noShadows;
    noShadows.shadows = ShadowMode::None;
    r.SetLight(sun, noShadows);
    r.RenderFrame();
    EXPECT_EQ(r.Stats().shadowDrawCalls, 0);

    PostProcess post;
    post.enabled = true;
    r.SetPostProcess(post);
    r.RenderFrame();
    // Sky, box, glass, batch and one post-processing pass; the light still casts no shadow.
    EXPECT_EQ(r.Stats().drawCalls, 5);
    post.enabled = false;
    r.SetPostProcess(post);
    r.RenderFrame();
    EXPECT_EQ(r.Stats().drawCalls, 4);
}

TEST(Renderer, OverlayBatchesByTextureAndDropsClippedQuads)
{
    // No camera is created, so no sky or mesh is drawn and drawCalls counts the overlay runs
    // alone.
    NullRenderer r;
    const std::vector<std::uint8_t> pixel(4, 255);
    // The pixels are the same but the ids differ, and it is the id that breaks a run.
    const TextureId a = r.CreateTexture(1, 1, pixel), b = r.CreateTexture(1, 1, pixel);
    const TextureId none;
    const Rect uv{0, 0, 1, 1};
    // Runs follow the order of the calls and are not sorted by texture, so a, b, a costs three. A
    // plain quad joins the run it falls in, so a, none, b splits once, at b.
    const struct {
        const char* name;
        std::vector<TextureId> textures;
        int runs;
    } cases[] = {
        {"one texture", std::vector<TextureId>(300, a), 1},
        {"plain quads join a textured run", {a, none, a, none, none, a}, 1},
        {"only plain quads", {none, none, none}, 1},
        {"a texture change breaks the run", {a, b, a}, 3},
        {"plain quads between two textures", {a, none, b}, 2},
    };
    for (const auto& c : cases) {
        // x starts again every 100 quads and reaches 99 * 10 = 990 at most, so none of the 300
        // falls off the 1280-wide output and gets dropped.
        for (std::size_t i = 0; i < c.textures.size(); ++i)
            r.DrawQuad2D({static_cast<float>(i % 100) * 10, 10, 8, 8}, uv, c.textures[i], {1, 1, 1, 1});
        r.RenderFrame();
        EXPECT_EQ(r.Stats().drawCalls, c.runs) << c.name;
        EXPECT_EQ(r.Stats().quads2D, static_cast<int>(c.textures.size())) << c.name;
    }

    r.SetClip2D({0, 0, 100, 100});
    r.DrawQuad2D({50, 50, 20, 20}, uv, a, {1, 1, 1, 1});   // cut, still drawn
    r.DrawQuad2D({150, 50, 20, 20}, uv, a, {1, 1, 1, 1});  // outside the clip
    r.ResetClip2D();
    r.DrawQuad2D({150, 50, 20, 20}, uv, a, {1, 1, 1, 1});                  // no clip any more
    r.DrawQuad2D({1300, 50, 20, 20}, uv, a, {1, 1, 1, 1});                 // off the output
    r.DrawQuad2D({10, 10, 20, 20}, uv, a, {1, 1, 1, 0});                   // fully transparent
    r.DrawQuad2D({10, 10, 20, 20}, uv, a, {1, 1, 1, 1}, {40, 0, 10, 10});  // its own clip, apart from it
    r.RenderFrame();
    // Left are the quad at x 50 under the clip and the one at x 150 after the reset.
    EXPECT_EQ(r.Stats().quads2D, 2);
    r.RenderFrame();
    EXPECT_EQ(r.Stats().quads2D, 0);  // quads last one frame

    LogCapture log;
    r.DestroyTexture(b);
    // Quads with a destroyed texture still count as drawn; it is the error that is held to one.
    r.DrawQuad2D({0, 0, 5, 5}, uv, b, {1, 1, 1, 1});
    r.DrawQuad2D({0, 0, 5, 5}, uv, b, {1, 1, 1, 1});
    r.RenderFrame();
    EXPECT_EQ(Errors(log), 1);  // said once, not once per quad
    EXPECT_EQ(r.Stats().quads2D, 2);
}

TEST(Renderer, AmbientRefreshTakesTheCurrentSky)
{
    NullRenderer r;
    // Kept by value, so later changes in the renderer can't move the figure compared against.
    const Ambient before = r.GetAmbient();
    r.SetSky(Sky::Rain());
    EXPECT_EQ(r.GetAmbient().sky.r, before.sky.r);  // only an explicit refresh changes it
    r.RefreshAmbientFromSky();
    const Ambient rain = r.GetAmbient();
    r.SetSky(Sky::ClearDay());
    r.RefreshAmbientFromSky();
    const Ambient day = r.GetAmbient();
    // The sum of the channels serves as a rough brightness, to compare skies of different tint.
    auto sum = [](Color c) { return c.r + c.g + c.b; };
    EXPECT_GT(sum(day.sky), sum(rain.sky));
    EXPECT_GT(day.sky.b, day.sky.r);  // a blue sky lights blue from above
    EXPECT_GT(sum(day.sky), sum(day.ground));
    r.SetSky(Sky::Evening());
    r.RefreshAmbientFromSky();
    EXPECT_GT(r.GetAmbient().sky.r, day.sky.r);  // and a sunset warms it
}

// With nothing to draw, the null renderer's picture is each camera's clear colour where that camera shows.
TEST(Renderer, NullScreenshotIsTheClearColour)
{
    NullRenderer r;
    r.SetOutputSize(64, 32);
    Camera world;
    world.clear = ClearMode::Colour;
    world.clearColour = {0.2f, 0.4f, 0.6f, 1};
    r.CreateCamera(world);
    Camera map = world;
    map.clear = ClearMode::Sky;
    // Viewports are measured from the bottom left, so this is the upper right quarter. The higher
    // depth draws the map over the world camera's picture.
    map.viewport = {0.5f, 0.5f, 0.5f, 0.5f};
    map.depth = 1;
    r.CreateCamera(map);
    r.RenderFrame();

    const std::string path = std::string(MF_BINARY_DIR) + "/null-screenshot.png";
    ASSERT_TRUE(r.Screenshot(path));
    int w = 0, h = 0, n = 0;
    // Four channels are requested whatever the file holds, so the offsets below can step by 4. The
    // deleter frees the pixels even when an ASSERT leaves the test early.
    std::unique_ptr<unsigned char, void (*)(void*)> png(stbi_load(path.c_str(), &w, &h, &n, 4), stbi_image_free);
    // Removed before the checks, so that a failing one leaves no file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(png);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 32);
    // The loaded rows run from the top, so the bottom one is 31. The clear colour there comes out
    // as 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153.
    const unsigned char* bottomLeft = png.get() + (31 * 64 + 0) * 4;
    EXPECT_EQ(bottomLeft[0], 51);
    EXPECT_EQ(bottomLeft[1], 102);
    EXPECT_EQ(bottomLeft[2], 153);
    // Column 63 of row 0 lies in the map camera's quarter, where a sky clear is painted in the
    // horizon colour.
    const unsigned char* topRight = png.get() + (0 * 64 + 63) * 4;
    EXPECT_EQ(topRight[0], Image::ToByte(r.GetSky().horizon.r));
    EXPECT_EQ(topRight[2], Image::ToByte(r.GetSky().horizon.b));
}

}  // namespace
