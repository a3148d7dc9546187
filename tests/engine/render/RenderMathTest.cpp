/*
 * Checks the mapping from world points to screen pixels and back, through a NullRenderer and
 * without opening a window. Each test creates cameras, keeps their ids and compares the renderer's
 * answers with values worked out from the view's size. Screen x and y count pixels from the bottom
 * left of the whole output, even for a camera with a smaller viewport, and z is the distance along
 * the view direction. An unrotated camera here looks along -Z.
 */
#include "engine/render/RenderMath.h"
#include "engine/render/NullRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 60-degree camera on a 1280x720 output: at 10 m the view is 2 tan(30) * 10 high and 16/9 of that wide.
const float HalfH = std::tan(glm::radians(30.0f)) * 10;
// HalfH is about 5.77 and HalfW about 10.26. HalfW is computed from HalfH at start-up, so it has
// to stay below it in this file.
const float HalfW = HalfH * 1280.0f / 720.0f;

struct ScreenCase {
    const char* name;
    Quat rotation;
    Rect viewport;
    Vec3 world;
    Vec3 screen;
};

TEST(WorldToScreen, PixelsFromTheBottomLeftAndDepthInFront)
{
    const Rect full{0, 0, 1, 1};
    // For the corner viewport the left edge is 0.75 * 1280 = 960 and half its width is 160, so the
    // centre is at x = 1120; likewise y is 540 + 90 = 630. Points outside the view are not
    // clamped: twice HalfH gives 360 + 2 * 360 = 1080.
    const ScreenCase cases[] = {
        {"centre", QuatIdentity(), full, {0, 0, -10}, {640, 360, 10}},
        {"top edge", QuatIdentity(), full, {0, HalfH, -10}, {640, 720, 10}},
        {"bottom edge", QuatIdentity(), full, {0, -HalfH, -10}, {640, 0, 10}},
        {"left edge", QuatIdentity(), full, {-HalfW, 0, -10}, {0, 360, 10}},
        {"right edge", QuatIdentity(), full, {HalfW, 0, -10}, {1280, 360, 10}},
        {"top-right corner", QuatIdentity(), full, {HalfW, HalfH, -10}, {1280, 720, 10}},
        {"bottom-left corner", QuatIdentity(), full, {-HalfW, -HalfH, -10}, {0, 0, 10}},
        {"twice as far, same pixel", QuatIdentity(), full, {2 * HalfW, 2 * HalfH, -20}, {1280, 720, 20}},
        {"above the top edge", QuatIdentity(), full, {0, 2 * HalfH, -10}, {640, 1080, 10}},
        {"turned left 90 degrees looks along -X", QuatEuler(0, 90, 0), full, {-10, 0, 0}, {640, 360, 10}},
        {"turned left, its right is -Z", QuatEuler(0, 90, 0), full, {-10, 0, -HalfW}, {1280, 360, 10}},
        {"looking up 90 degrees", QuatEuler(90, 0, 0), full, {0, 10, 0}, {640, 360, 10}},
        {"corner viewport offsets the pixels",
         QuatIdentity(),
         {0.75f, 0.75f, 0.25f, 0.25f},
         {0, 0, -10},
         {1120, 630, 10}},
        {"corner viewport top-right",
         QuatIdentity(),
         {0.75f, 0.75f, 0.25f, 0.25f},
         {HalfW, HalfH, -10},
         {1280, 720, 10}},
    };
    NullRenderer r;
    for (const ScreenCase& c : cases) {
        // Position and field of view keep their defaults, and the expected pixels rest on them as
        // well as on the default output size.
        Camera cam;
        cam.rotation = c.rotation;
        cam.viewport = c.viewport;
        const CameraId id = r.CreateCamera(cam);
        const Vec3 s = r.WorldToScreen(id, c.world);
        EXPECT_NEAR(s.x, c.screen.x, 0.05f) << c.name;
        EXPECT_NEAR(s.y, c.screen.y, 0.05f) << c.name;
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f) << c.name;
        r.DestroyCamera(id);
    }
}

TEST(WorldToScreen, BehindTheCameraHasNegativeDepth)
{
    NullRenderer r;
    Camera cam;
    cam.position = {5, 1, 5};
    cam.rotation = QuatEuler(0, 30, 0);
    const CameraId id = r.CreateCamera(cam);
    const Vec3 forward = RenderMath::Forward(cam);
    // Each offset has no z part in camera space, so once rotated it is at right angles to the view
    // direction and leaves the depth at exactly 7 or -7.
    for (Vec3 side : {Vec3(0), Vec3(3, 0, 0), Vec3(0, -2, 0)}) {
        const Vec3 offset = cam.rotation * side;  // across the view, not along it
        EXPECT_NEAR(r.WorldToScreen(id, cam.position - forward * 7.0f + offset).z, -7, 1e-3f);
        EXPECT_NEAR(r.WorldToScreen(id, cam.position + forward * 7.0f + offset).z, 7, 1e-3f);
    }
    EXPECT_TRUE(std::isfinite(r.WorldToScreen(id, cam.position + Vec3(1, 0, 0)).x));  // on the camera's own plane
}

TEST(WorldToScreen, PixelSizeFollowsTheOutputAndViewport)
{
    NullRenderer r;
    Camera corner;
    corner.viewport = {0.75f, 0.75f, 0.25f, 0.25f};
    const CameraId world = r.CreateCamera();
    const CameraId map = r.CreateCamera(corner);
    EXPECT_EQ(r.PixelWidth(world), 1280);
    EXPECT_EQ(r.PixelHeight(world), 720);
    EXPECT_EQ(r.PixelRect(map), (Rect{960, 540, 320, 180}));
    // Both cameras keep their ids over the resize. The corner rectangle follows from its
    // fractions: 0.75 * 1920 = 1440 and 0.25 * 1920 = 480.
    ASSERT_TRUE(r.SetOutputSize(1920, 1080));
    EXPECT_EQ(r.PixelWidth(world), 1920);
    EXPECT_EQ(r.PixelRect(map), (Rect{1440, 810, 480, 270}));
    EXPECT_NEAR(r.WorldToScreen(world, {0, 0, -3}).x, 960, 1e-3f);
}

// The map camera: straight down from 100 m, north (-Z) at the top of the picture, 50 m half-height.
TEST(WorldToScreen, TopDownOrthographicMap)
{
    NullRenderer r;
    // A square output makes the half-width 50 m as well, so 100 m cover 1000 pixels at 10 pixels
    // per metre.
    ASSERT_TRUE(r.SetOutputSize(1000, 1000));
    Camera map;
    map.projection = Projection::Orthographic;
    map.orthographicSize = 50;
    map.position = {10, 100, 20};
    map.rotation = QuatEuler(-90, 0, 0);
    map.farClip = 500;
    const CameraId id = r.CreateCamera(map);
    // The hill point is 25 m west and 25 m south of the camera, so 250 pixels left of and below
    // the centre at 500; being 3 m up, it is 97 m away instead of 100. Height changes only the
    // depth, since an orthographic view does not shrink with distance.
    const struct {
        Vec3 world;
        Vec3 screen;
    } cases[] = {
        {{10, 0, 20}, {500, 500, 100}},    // under the camera
        {{10, 0, -30}, {500, 1000, 100}},  // north edge
        {{60, 0, 20}, {1000, 500, 100}},   // east edge
        {{-15, 3, 45}, {250, 250, 97}},    // south-west, on a hill
        {{10, 150, 20}, {500, 500, -50}},  // above the camera
    };
    for (const auto& c : cases) {
        const Vec3 s = r.WorldToScreen(id, c.world);
        EXPECT_NEAR(s.x, c.screen.x, 0.01f);
        EXPECT_NEAR(s.y, c.screen.y, 0.01f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-3f);
    }
}

TEST(ScreenToWorld, UndoesWorldToScreen)
{
    NullRenderer r;
    Camera persp;
    persp.position = {3, 2, -1};
    persp.rotation = QuatEuler(-20, 135, 5);
    persp.viewport = {0.1f, 0.2f, 0.5f, 0.6f};
    // Copied from the perspective camera, so both share the tilted rotation and off-centre
    // viewport and differ only in projection.
    Camera ortho = persp;
    ortho.projection = Projection::Orthographic;
    ortho.orthographicSize = 12;
    for (const Camera& cam : {persp, ortho}) {
        const CameraId id = r.CreateCamera(cam);
        for (Vec3 p : {Vec3(0, 0, -20), Vec3(-8, 4, -30), Vec3(5, -1, -12)}) {
            const Vec3 world = cam.position + cam.rotation * p;
            // The z from WorldToScreen goes back in as the depth. A pixel alone would fix only a
            // line through the scene, not a point on it.
            const Vec3 back = r.ScreenToWorld(id, r.WorldToScreen(id, world));
            EXPECT_NEAR(glm::length(back - world), 0, 1e-3f);
        }
    }
}

}  // namespace
