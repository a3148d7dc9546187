// Decorative motion: a turn about one own axis, bobbing while spinning, and a set rate of spin
// that goes through the physics step when the object has a rigid body.
#include "GameFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/environment/AxisRotator.h"
#include "game/environment/FloatingSpinner.h"
#include "game/environment/SpinObject.h"

#include <algorithm>
#include <cmath>

namespace {
const Quat kTilt = QuatEuler(30, 40, 20);  // leaning every way, so own and world axes differ

// Degrees between two rotations (exact for small ones, unlike an arc cosine of their dot product).
float Apart(const Quat& a, const Quat& b)
{
    const Quat d = glm::inverse(a) * b;
    return glm::degrees(2 * std::atan2(glm::length(Vec3(d.x, d.y, d.z)), std::abs(d.w)));
}

Quat Turn(float degrees, Vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }

class DecorativeMotionTest : public GameTest {
protected:
    static GameObject* Placed(Vec3 at, Quat rotation)
    {
        GameObject* go = GameObject::Create("Decoration");
        go->transform().SetPositionAndRotation(at, rotation);
        return go;
    }
};
}  // namespace

TEST_F(DecorativeMotionTest, AxisRotatorTurnsAboutItsOwnAxisTakingTwoSecondsATurnAtHalfATurnPerSecond)
{
    const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        GameObject* go = Placed({5, 2, -3}, kTilt);
        auto* r = go->AddComponent<AxisRotator>();
        r->rotationAxis = RotationAxis(a);
        r->rotateSpeed = 0.5f;
        const Vec3 ownAxis = kTilt * axes[a];
        for (float quarters : {1.0f, 2.0f, 3.0f, 4.0f}) {
            Run(0.5);
            const Quat now = go->transform().Rotation();
            EXPECT_LT(Apart(now, kTilt * Turn(90 * quarters, axes[a])), 0.05f) << quarters << " quarter turns";
            EXPECT_NEAR(glm::dot(now * axes[a], ownAxis), 1, 1e-5f) << "the axis it turns about stays put";
        }
        EXPECT_EQ(go->transform().Position(), Vec3(5, 2, -3));
        EXPECT_EQ(r->go.Get(), go);
        Destroy(go);
        Frames(1);
    }
}

TEST_F(DecorativeMotionTest, FloatingSpinnerBobsBetweenItsHeightAndOneAboveSlowingAtTheEndsAndSpinsEveryTwoSeconds)
{
    GameObject* go = Placed({3, 10, -2}, kTilt);
    go->AddComponent<FloatingSpinner>();
    float low = 100, high = -100, prevY = 10;
    float stepAtTop = 0, stepMidway = 0;
    for (int frame = 1; frame <= 200; ++frame) {  // 4 s
        Frames(1);
        const Vec3 p = go->transform().Position();
        low = std::min(low, p.y);
        high = std::max(high, p.y);
        if (frame == 25) stepMidway = std::abs(p.y - prevY);  // 0.5 s, halfway up
        if (frame == 50) stepAtTop = std::abs(p.y - prevY);   // 1 s, at the top
        prevY = p.y;
        ASSERT_EQ(Vec2(p.x, p.z), Vec2(3, -2)) << "only the height moves";
        const float t = frame * 0.02f;
        if (frame % 25 == 0) {
            EXPECT_LT(Apart(go->transform().Rotation(), Turn(180 * t, {0, 1, 0}) * kTilt), 0.05f) << t << " s";
        }
        if (frame % 50 == 0) {
            EXPECT_NEAR(p.y, (frame / 50) % 2 ? 11 : 10, 1e-4f) << t << " s";
        }
    }
    EXPECT_NEAR(low, 10, 1e-4f);
    EXPECT_NEAR(high, 11, 1e-4f);
    EXPECT_LT(stepAtTop, stepMidway / 20) << "slows to a stop at the top";
}

TEST_F(DecorativeMotionTest, SpinObjectTurnsOnceEveryTenSecondsAboutItsOwnUpEachFrame)
{
    GameObject* go = Placed({0, 1, 0}, kTilt);
    auto* spin = go->AddComponent<SpinObject>();
    EXPECT_EQ(spin->rotationsPerSecond, Vec3(0, 0.1f, 0));
    Frames(1, 0.03);  // not a whole physics step: the turn follows the frame
    EXPECT_LT(Apart(go->transform().Rotation(), kTilt * Turn(0.03f * 36, {0, 1, 0})), 0.01f);
    Run(2.47, 0.01);
    EXPECT_LT(Apart(go->transform().Rotation(), kTilt * Turn(90, {0, 1, 0})), 0.05f);
    Run(7.5);
    EXPECT_LT(Apart(go->transform().Rotation(), kTilt), 0.1f) << "a full turn in 10 s";
    EXPECT_EQ(spin->mTrans.Get(), &go->transform());
    EXPECT_FALSE(spin->mRb);
}

TEST_F(DecorativeMotionTest, SpinObjectWithARigidbodyTurnsInThePhysicsStepThroughTheBody)
{
    GameObject* go = Placed({0, 1, 0}, kTilt);
    go->AddComponent<BoxCollider>()->size = Vec3(1, 0.2f, 1);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    auto* spin = go->AddComponent<SpinObject>();
    Frames(1, 0.03);  // one 0.02 s physics step in a 0.03 s frame
    EXPECT_EQ(spin->mRb.Get(), rb);
    EXPECT_LT(Apart(go->transform().Rotation(), kTilt * Turn(0.02f * 36, {0, 1, 0})), 0.01f);
    Frames(1, 0.01);  // the step's remainder makes a second step
    EXPECT_LT(Apart(go->transform().Rotation(), kTilt * Turn(0.04f * 36, {0, 1, 0})), 0.01f);
    Run(10 - 0.04, 0.04);
    EXPECT_LT(Apart(go->transform().Rotation(), kTilt), 0.1f) << "a full turn in 10 s of steps";
    EXPECT_NEAR(glm::distance(go->transform().Position(), Vec3(0, 1, 0)), 0, 1e-4f) << "kinematic: stays put";
}
