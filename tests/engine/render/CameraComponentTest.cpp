/*
 * Checks how a camera component picks the main camera, converts between world and screen points,
 * and passes its settings on to the renderer. Each test builds cameras through the fixture's
 * MakeCamera, changes component fields or transforms, and then either asks the component directly
 * or runs a frame and reads the renderer's own copy and statistics. Screen answers are in pixels
 * with y growing upwards, and z carries the depth in front of the camera.
 */
#include "GraphicsFixture.h"

#include <cmath>

namespace {

using CameraComponentTest = GraphicsTest;

TEST_F(CameraComponentTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject)
{
    EXPECT_EQ(CameraComponent::main(), nullptr);
    MakeCamera("Untagged");
    CameraComponent* disabled = MakeCamera();
    disabled->SetEnabled(false);
    CameraComponent* inactive = MakeCamera();
    inactive->gameObject().SetActive(false);
    EXPECT_EQ(CameraComponent::main(), nullptr);

    // Creation order is now disabled, inactive, later, but the first two are ruled out, so the
    // last one made is the only candidate.
    CameraComponent* later = MakeCamera();
    EXPECT_EQ(CameraComponent::main(), later);
    disabled->SetEnabled(true);
    EXPECT_EQ(CameraComponent::main(), disabled) << "made first, so it wins once enabled";
    disabled->gameObject().tag = "Untagged";
    EXPECT_EQ(CameraComponent::main(), later) << "the tag is read at each call";
    // This camera was made before the current main one, so reactivating its object puts it ahead.
    inactive->gameObject().SetActive(true);
    EXPECT_EQ(CameraComponent::main(), inactive);
    Destroy(&inactive->gameObject());
    Frames(1);
    EXPECT_EQ(CameraComponent::main(), later);
}

// Offsets along the camera's own right, up and forward land where a player would see them, whatever
// way the camera's transform faces: right of the screen centre for its Right(), up for its Up().
TEST_F(CameraComponentTest, WorldToScreenPointFollowsTheTransform)
{
    struct Pose {
        Vec3 position;
        Vec3 euler;
        bool parented;
    };
    const Pose poses[] = {
        {{0, 0, 0}, {0, 0, 0}, false}, {{5, 2, -3}, {0, 90, 0}, false}, {{-4, 10, 7}, {30, 135, 0}, true}};
    // Half of a 60 degree vertical field of view, which the cameras here get without setting it.
    // At depth 10 the view reaches 10 * 0.577 = 5.77 up and 5.77 * 1.778 = 10.26 to the right.
    const float tanHalf = std::tan(glm::radians(30.0f)), aspect = 1280.0f / 720.0f;
    struct Case {
        const char* what;
        Vec3 offset;    // right, up, forward in the camera's axes
        Vec3 expected;  // pixels and depth
    };
    // The bottom quarter case sits at half the view's lower extent: at depth 5 that extent is 5 *
    // tanHalf, so -2.5 * tanHalf lands 180 pixels below the centre, at 360 - 180 = 180.
    const Case cases[] = {
        {"centre", {0, 0, 10}, {640, 360, 10}},
        {"right edge", {10 * tanHalf * aspect, 0, 10}, {1280, 360, 10}},
        {"left edge", {-10 * tanHalf * aspect, 0, 10}, {0, 360, 10}},
        {"top edge", {0, 10 * tanHalf, 10}, {640, 720, 10}},
        {"bottom quarter", {0, -2.5f * tanHalf, 5}, {640, 180, 5}},
        {"behind", {0, 0, -5}, {640, 360, -5}},
    };
    for (const Pose& pose : poses) {
        CameraComponent* cam = MakeCamera();
        const Quat rotation = QuatEuler(pose.euler.x, pose.euler.y, pose.euler.z);
        // Yaw goes on the parent and pitch on the camera, so the camera's world axes depend on two
        // transforms together.
        if (pose.parented) {
            GameObject* rig = GameObject::Create("Rig");
            rig->transform().SetPositionAndRotation(pose.position, QuatEuler(0, pose.euler.y, 0));
            cam->transform().SetParent(&rig->transform(), false);
            cam->transform().SetLocalRotation(QuatEuler(pose.euler.x, 0, 0));
        } else {
            cam->transform().SetPositionAndRotation(pose.position, rotation);
        }
        const Transform& t = cam->transform();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " from camera at yaw " + std::to_string(pose.euler.y));
            const Vec3 world = t.Position() + t.Right() * c.offset.x + t.Up() * c.offset.y + t.Forward() * c.offset.z;
            const Vec3 p = cam->WorldToScreenPoint(world);
            EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
            // Behind the camera only the negative depth is checked; pixel positions and the way
            // back to world space are compared for points in front.
            if (c.expected.z > 0) {
                EXPECT_NEAR(p.x, c.expected.x, 0.05f);
                EXPECT_NEAR(p.y, c.expected.y, 0.05f);
                // The projected point still holds its depth in z, which is what makes the way back
                // unique.
                const Vec3 back = cam->ScreenToWorldPoint(p);
                EXPECT_NEAR(glm::distance(back, world), 0, 1e-3f);
            }
        }
        Destroy(&cam->gameObject());
        Frames(1);
    }
}

TEST_F(CameraComponentTest, ViewportAndFieldOfViewReachTheRenderer)
{
    CameraComponent* cam = MakeCamera();
    // The rectangle is in fractions of the screen: 0.25 * 1280 = 320 wide, 0.4 * 720 = 288 high,
    // with its left edge at 0.75 * 1280 = 960.
    cam->rect = {0.75f, 0.6f, 0.25f, 0.4f};
    EXPECT_EQ(cam->pixelWidth(), 320);
    EXPECT_EQ(cam->pixelHeight(), 288);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 10}).x, 960 + 160, 0.05f) << "answers in whole-screen pixels";

    cam->fieldOfView = 45;
    Frames(1);
    EXPECT_FLOAT_EQ(R().GetCamera(cam->Id())->fieldOfView, 45);

    LogCapture log;
    // Three frames run with the bad value still in place, which shows that the message is not
    // repeated and that the renderer keeps the last accepted angle.
    cam->fieldOfView = 0;
    Frames(3);
    EXPECT_EQ(log.Count("field of view"), 1) << "a refused value is reported once";
    EXPECT_FLOAT_EQ(R().GetCamera(cam->Id())->fieldOfView, 45);
}

// A map camera looking straight down shows +Z (north) at the top and +X (east) on the right, and
// goes dark when its object is switched off.
TEST_F(CameraComponentTest, TopDownMapCamera)
{
    MakeCamera("MainCamera", {0, 2, -50});
    CameraComponent* map = MakeCamera("Untagged", {0, 100, 0}, QuatEuler(90, 0, 0));
    map->orthographic = true;
    // The size is half the visible height, so 100 units fill 720 pixels, or 7.2 pixels per unit,
    // and an offset of 25 moves a point by 180 pixels.
    map->orthographicSize = 50;
    map->farClipPlane = 300;
    const Vec3 north = map->WorldToScreenPoint({0, 0, 25}), east = map->WorldToScreenPoint({25, 0, 0});
    EXPECT_NEAR(north.x, 640, 0.05f);
    EXPECT_NEAR(north.y, 360 + 180, 0.05f);
    EXPECT_NEAR(east.x, 640 + 180, 0.05f);
    EXPECT_NEAR(east.y, 360, 0.05f);
    EXPECT_NEAR(east.z, 100, 1e-3f);

    Frames(1);
    EXPECT_EQ(R().Stats().camerasDrawn, 2);
    map->gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(R().Stats().camerasDrawn, 1);
    map->gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(R().Stats().camerasDrawn, 2);
}

}  // namespace
