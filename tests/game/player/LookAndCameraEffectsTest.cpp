// The look, the head bob, the landing dip, the kick's checks and the curves they are made of.
#include "PlayerFixture.h"

#include "AssetDir.h"
#include "engine/core/FieldCodecs.h"
#include "game/player/AnimationCurve.h"
#include "game/player/HeadBob.h"
#include "game/player/JumpBob.h"
#include "game/player/TouchLook.h"
#include "game/saved/GameSaver.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {
// Body and camera as the look sees them: a character root with the camera under it.
struct Rig {
    Transform& body;
    Transform& camera;
};
// Each call creates two new objects, so cases in one loop start from an unturned body and camera;
// the returned references stay usable only while those objects exist.
Rig MakeRig()
{
    GameObject* body = GameObject::Create("Body");
    GameObject* cam = GameObject::Create("Cam");
    cam->transform().SetParent(&body->transform(), false);
    return {body->transform(), cam->transform()};
}
// Turns +z by the camera's own rotation and reads the height of the result as a sine. Rounding can
// push that height just past 1, where asin gives NaN, hence the clamp. The answer stays within -90
// to 90, so a camera tipped to 91 degrees would read 89.
float PitchUp(const Transform& camera)  // degrees above the horizon
{
    const Vec3 f = camera.LocalRotation() * Vec3(0, 0, 1);
    return std::asin(std::clamp(f.y, -1.f, 1.f)) * 180 / 3.14159265f;
}
// Passing x before z to atan2 puts 0 at +z and 90 at +x; a turn past 180 comes back as a negative
// angle.
float Yaw(const Transform& body)  // degrees, clockwise seen from above
{
    const Vec3 f = body.LocalRotation() * Vec3(0, 0, 1);
    return std::atan2(f.x, f.z) * 180 / 3.14159265f;
}
}  // namespace

TEST_F(PlayerTest, TheCameraSettingScalesTheLookOncePerInit)
{
    // The expected scale is 0.02 degrees per axis unit for each step of CCamera: at 5 it is 0.1,
    // so the 100 units pushed below turn the body by 10 degrees.
    struct Case {
        int cCamera;
        float degreesPerUnit;
    } cases[] = {{1, 0.02f}, {5, 0.1f}, {10, 0.2f}};
    for (const Case& c : cases) {
        // Must be set before Init, which is where the look picks up the setting.
        GameSaver::CCamera = c.cCamera;
        Rig rig = MakeRig();
        TouchLook look;
        look.Init(rig.body, rig.camera);
        EXPECT_FLOAT_EQ(look.touchSensitivity, c.degreesPerUnit);
        Controls::SetAxisOverride("MouseX", 100);
        // A negative MouseY looks down, so the expected pitch below is negative while the yaw is
        // positive.
        Controls::SetAxisOverride("MouseY", -100);
        look.LookRotation(rig.body, rig.camera);
        EXPECT_NEAR(Yaw(rig.body), 100 * c.degreesPerUnit, 1e-3f) << "CCamera " << c.cCamera;
        EXPECT_NEAR(PitchUp(rig.camera), -100 * c.degreesPerUnit, 1e-3f);
        EXPECT_NEAR(PitchUp(rig.body), 0, 1e-4f) << "the body only turns about the vertical";
    }
}

TEST_F(PlayerTest, ThePitchStopsStraightUpAndStraightDownWhileTheInputKeepsPushing)
{
    // 400 units make 40 degrees only at a sensitivity of 0.1, the value that goes with CCamera 5.
    struct Case {
        float axis;
        float limit;
    } cases[] = {{400, 90}, {-400, -90}};
    for (const Case& c : cases) {
        Rig rig = MakeRig();
        TouchLook look;
        look.Init(rig.body, rig.camera);
        Controls::SetAxisOverride("MouseY", c.axis);  // 40 degrees a frame
        for (int frame = 1; frame <= 10; ++frame) {
            look.LookRotation(rig.body, rig.camera);
            // The pitch runs 40, 80, then 90 from the third frame on, mirrored for the downward
            // case.
            const float expected = std::clamp(4.f * 10 * float(frame) * (c.axis > 0 ? 1 : -1), -90.f, 90.f);
            EXPECT_NEAR(PitchUp(rig.camera), expected, 0.05f) << "frame " << frame;
        }
        EXPECT_NEAR(PitchUp(rig.camera), c.limit, 0.05f);
        // 400 / 40 is 10 units, or one degree at 0.1. Had the look stored the full 400 degrees
        // pushed over ten frames, this step would still be clamped at 90 instead of showing 89.
        Controls::SetAxisOverride("MouseY", -c.axis / 40);  // one degree back
        look.LookRotation(rig.body, rig.camera);
        EXPECT_NEAR(std::abs(PitchUp(rig.camera)), 89, 0.05f) << "nothing wound up past the limit";
    }
}

TEST_F(PlayerTest, SmoothLookCoversItsRateTimesTheFrameTimeOfTheRemainingAngle)
{
    Rig rig = MakeRig();
    TouchLook look;
    look.smooth = true;
    look.smoothTime = 5;
    look.Init(rig.body, rig.camera);
    // LookRotation is called directly here, so the test sets the frame time that the smoothing
    // multiplies by its rate.
    Time::deltaTime = 1.f / 60;
    Controls::SetAxisOverride("MouseX", 300);  // a 30 degree turn in one frame
    Controls::SetAxisOverride("MouseY", 300);
    look.LookRotation(rig.body, rig.camera);
    // Without this each later call would add another 30 degrees to the target; cleared, the target
    // stays at 30 and only the smoothing moves the view.
    Controls::ClearAxisOverrides();
    // A rate of 5 at 1/60 s covers 1/12 of what remains: 2.5 degrees first, then 27.5 / 12 more,
    // about 4.79 in all, and so on without overshooting.
    float yaw = 30 * 5.f / 60, pitch = 30 * 5.f / 60;
    EXPECT_NEAR(Yaw(rig.body), yaw, 1e-3f);
    EXPECT_NEAR(PitchUp(rig.camera), pitch, 1e-3f);
    for (int frame = 0; frame < 5; ++frame) {
        look.LookRotation(rig.body, rig.camera);
        yaw += (30 - yaw) * 5.f / 60;
        pitch += (30 - pitch) * 5.f / 60;
        EXPECT_NEAR(Yaw(rig.body), yaw, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(PitchUp(rig.camera), pitch, 1e-3f);
    }
}

TEST_F(PlayerTest, TheDefaultHeadBobRisesReturnsFallsAndReturnsOverTwoCycleUnits)
{
    GameObject* cam = GameObject::Create("Cam");
    // Not at zero, so the checks can tell a bob added to the starting position from a bare offset.
    const Vec3 origin(0.1f, 1.6f, 0.2f);
    cam->transform().SetLocalPosition(origin);
    HeadBob bob;
    bob.Setup(cam->transform(), 1);
    Time::deltaTime = 0.02f;
    const float speed = 25;  // half a cycle unit per call
    // Sampled before each advance: cycle positions 0, 0.5, 1, 1.5, 2, then 0.5 again after the wrap.
    const float wave[] = {0, 0.33f, 0, -0.33f, 0, 0.33f, 0};
    for (size_t i = 0; i < std::size(wave); ++i) {
        const Vec3 p = bob.DoHeadBob(speed);
        EXPECT_NEAR(p.x - origin.x, wave[i], 1e-5f) << "sample " << i;
        EXPECT_NEAR(p.y - origin.y, wave[i], 1e-5f) << "sample " << i;
        // The returned z is 0 although the camera started at 0.2, so a caller that wants to keep
        // the depth has to supply it itself.
        EXPECT_EQ(p.z, 0) << "the depth is always 0";
    }
}

TEST_F(PlayerTest, TheLandingDipGoesDownAndUpLinearlyThenStaysAtZero)
{
    // The second case has a duration of zero, which is also the default: the dip must then do
    // nothing, and a division by the duration giving NaN or infinity would show up as a non-zero
    // offset.
    struct Case {
        float duration, amount;
    } cases[] = {{0.2f, 0.1f}, {0, 0.1f}};
    for (const Case& c : cases) {
        GameObject* host = GameObject::Create("Host");
        auto* behaviour = host->AddComponent<FpsHealth>();  // any behaviour hosts the dip
        JumpBob dip;
        dip.BobDuration = c.duration;
        dip.BobAmount = c.amount;
        Frames(1);
        behaviour->StartRoutine(dip.DoBobCycle());
        // Taken before any frame has run, so index i in the list means i frames after the start.
        std::vector<float> offsets{dip.Offset()};
        for (int i = 0; i < 40; ++i) {
            Frames(1);
            offsets.push_back(dip.Offset());
        }
        if (c.duration == 0) {
            for (float o : offsets) EXPECT_EQ(o, 0);
            continue;
        }
        // One physics step of 0.02 s per frame: 0.01 deeper per step for 0.2 s, then back. The
        // summed time steps may fall a hair short of the duration, so each half may take one
        // step more: every sample is within a step of the ideal triangle.
        auto ideal = [&](size_t i) {
            // Sample 5 is at 0.1 s and 0.05 deep, sample 10 is the bottom at 0.1, and sample 15 is
            // back at 0.05. The tolerance below is one step of 0.01 plus a little for rounding.
            const float t = 0.02f * float(i);
            return t < 0.2f ? 0.5f * t : (t < 0.4f ? 0.5f * (0.4f - t) : 0.f);
        };
        for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], ideal(i), 0.0101f) << "sample " << i;
        EXPECT_NEAR(*std::max_element(offsets.begin(), offsets.end()), 0.1f, 1e-4f);
        // The ideal dip ends at sample 20; one extra step in each half makes 22, so from 23 on the
        // offset must be exactly 0, with no residue left in the camera height.
        for (size_t i = 23; i < offsets.size(); ++i) EXPECT_EQ(offsets[i], 0) << "sample " << i;
        Engine::DestroyImmediate(host);
    }
}

TEST_F(PlayerTest, TheKickChecksItsCameraThenItsCurve)
{
    GameObject* go = GameObject::Create("Cam");
    auto* camera = go->AddComponent<CameraComponent>();
    camera->fieldOfView = 55;
    // With both missing the camera error is the one expected, which pins the order of the checks.
    struct Case {
        bool camera, curve;
        const char* error;
    } cases[] = {{false, true, FovKick::kNoCamera},
                 {false, false, FovKick::kNoCamera},
                 {true, false, FovKick::kNoCurve},
                 {true, true, nullptr}};
    for (const Case& c : cases) {
        // A new capture for each case, so the count of exactly one line covers this Setup alone.
        LogCapture log;
        FovKick kick;
        if (c.curve) kick.IncreaseCurve = AnimationCurve{{0, 0}, {1, 1}};
        const bool ok = kick.Setup(c.camera ? camera : nullptr);
        EXPECT_EQ(ok, c.error == nullptr);
        if (c.error) {
            EXPECT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains(c.error)) << c.error;
            EXPECT_EQ(kick.Camera.Get(), nullptr) << "nothing changes";
            EXPECT_EQ(kick.originalFov, 0);
        } else {
            EXPECT_TRUE(log.Lines().empty());
            EXPECT_EQ(kick.Camera.Get(), camera);
            // A successful Setup records the camera's field of view at that moment, 55 here, as
            // the original.
            EXPECT_EQ(kick.originalFov, 55);
        }
    }
}

TEST_F(PlayerTest, CurvesFollowHermiteSegmentsAndHoldTheirEndsOutside)
{
    // Keys given without tangents are flat at each end. At t = 0.5 between keys 0 and 2 the
    // fraction is 0.25, the blend 3 * 0.0625 - 2 * 0.015625 = 0.15625, and the value 5 - 4 *
    // 0.15625 = 4.375. A NaN time yields the first key's value, not NaN.
    const AnimationCurve flat{{2, 1}, {0, 5}, {4, -3}};  // sorted on the way in
    struct Case {
        float t, expected;
    } cases[] = {
        {-10, 5}, {0, 5},   {0.5f, 5 + (1 - 5) * (3 * 0.0625f - 2 * 0.015625f)},
        {1, 3},   {2, 1},   {3, -1},
        {4, -3},  {50, -3}, {std::nanf(""), 5},
    };
    for (const Case& c : cases) EXPECT_NEAR(flat.Evaluate(c.t), c.expected, 1e-5f) << "t = " << c.t;

    // The third and fourth numbers of a key are slopes; 1 matches the rise of 2 over 2 between the
    // keys.
    const AnimationCurve line{{0, 0, 1, 1}, {2, 2, 1, 1}};  // tangents along the line keep it straight
    for (float t : {0.25f, 0.5f, 1.3f, 1.9f}) EXPECT_NEAR(line.Evaluate(t), t, 1e-5f);
    // A curve without keys evaluates to 0, and a single key holds its value even before its own
    // time.
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
    EXPECT_EQ(AnimationCurve({{1, 7}}).Evaluate(-1), 7);
}

TEST_F(PlayerTest, CurvesLoadFromDataAndBadOnesAreRefusedWithAReason)
{
    // The index in an error is the zero-based position of the bad key. The key count is compared
    // only for the rows that load.
    struct Case {
        const char* json;
        const char* error;  // nullptr: loads
        int keys;
    } cases[] = {
        {R"([[0, 0], [1, 1, 0.5, 2]])", nullptr, 2},
        {R"(null)", nullptr, 0},
        {R"([])", "at least one key", 0},
        {R"([[0]])", "[0]: expected [time, value]", 0},
        {R"([[0, 0], [1, "a"]])", "[1]: expected numbers", 0},
        {R"({"keys": []})", "expected an array of keys", 0},
    };
    for (const Case& c : cases) {
        // Starts with one key, so the null row proves that loading null empties the curve instead
        // of leaving the old key.
        AnimationCurve curve{{5, 5}};
        std::string err;
        const bool ok = FieldCodec<AnimationCurve>::Load(curve, Json::parse(c.json), nullptr, err);
        EXPECT_EQ(ok, c.error == nullptr) << c.json;
        if (c.error) {
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
        } else {
            EXPECT_EQ(curve.length(), c.keys) << c.json;
        }
    }
}

// Designers override single members of the nested settings; the rest keep their defaults.
TEST_F(PlayerTest, TemplatesOverrideSingleMembersOfTheNestedSettings)
{
    AssetDir assets;
    assets.Write("templates/Walker.json", R"({"objects": [{"name": "Walker", "components": [
        {"type": "FpsController", "fields": {"m_HeadBob": {"VerticalBobRange": 0.1, "Bobcurve": [[0, 0], [1, 1]]},
                                             "m_JumpBob": {"BobAmount": 0.2}, "m_MouseLook": {"smooth": true},
                                             "m_FovKick": {"IncreaseCurve": [[0, 0], [1, 1]]}}}]}]})");
    assets.Write("templates/Typo.json", R"({"objects": [{"name": "Typo", "components": [
        {"type": "FpsController", "fields": {"m_HeadBob": {"VerticalBobRang": 0.1}}}]}]})");
    GameObject* walker = Resources::LoadTemplate("Walker");
    ASSERT_NE(walker, nullptr);
    const FpsController* fc = walker->GetComponent<FpsController>();
    // Exact comparison works because the field holds the float nearest 0.1, the same as the
    // literal. The next line checks that a sibling the template left out keeps its default.
    EXPECT_EQ(fc->m_HeadBob.VerticalBobRange, 0.1f);
    EXPECT_EQ(fc->m_HeadBob.HorizontalBobRange, 0.33f);
    EXPECT_EQ(fc->m_HeadBob.Bobcurve.length(), 2);
    EXPECT_EQ(fc->m_JumpBob.BobAmount, 0.2f);
    EXPECT_EQ(fc->m_JumpBob.BobDuration, 0);
    EXPECT_TRUE(fc->m_MouseLook.smooth);
    EXPECT_EQ(fc->m_MouseLook.touchSensitivity, 0.1f);
    EXPECT_EQ(fc->m_FovKick.FOVIncrease, 3);
    EXPECT_FALSE(fc->m_FovKick.IncreaseCurve.Empty());

    // Opened after Walker has loaded, so the count below is of Typo's messages only.
    LogCapture log;
    // One misspelt member inside a nested setting refuses the whole template, and the log names
    // the member.
    EXPECT_EQ(Resources::LoadTemplate("Typo"), nullptr);
    EXPECT_EQ(log.Count("unknown field \"VerticalBobRang\""), 1);
}
