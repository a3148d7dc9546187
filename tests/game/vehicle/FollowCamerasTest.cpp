// The follow cameras: damped heading and height behind a target, the shorter turn, a fixed offset.
#include "GameFixture.h"

#include "engine/core/Time.h"
#include "game/vehicle/FollowTarget.h"
#include "game/vehicle/SmoothFollow.h"

namespace {
class FollowTest : public GameTest {
protected:
    GameObject* Target(Vec3 at, float heading)
    {
        GameObject* t = GameObject::Create("Car");
        t->transform().SetPositionAndRotation(at, QuatEuler(0, heading, 0));
        return t;
    }
    // A camera that starts wherever the test puts it. The two dampings are given apart so that
    // heading and height can be tried separately; 0 holds that part still.
    SmoothFollow* Follower(GameObject* target, Vec3 at, float heading, float rotationDamping, float heightDamping)
    {
        GameObject* go = GameObject::Create("Camera");
        go->transform().SetPositionAndRotation(at, QuatEuler(0, heading, 0));
        auto* f = go->AddComponent<SmoothFollow>();
        f->target = target;
        f->rotationDamping = rotationDamping;
        f->heightDamping = heightDamping;
        return f;
    }
    // Distance over the ground only. Height follows its own damping, so a change in it must not
    // count as a change of distance.
    static float Across(const Transform& a, const Transform& b)
    {
        const Vec3 d = a.Position() - b.Position();
        return glm::length(Vec2(d.x, d.z));
    }
};
}  // namespace

TEST_F(FollowTest, TheShorterTurnGoesThroughZero)
{
    struct Case {
        float from, to, turn;
    };
    // The result lies within half a turn: 10 to 350 is 340, less a full turn gives -20. Exactly
    // half a turn comes out as +180, and whole turns fall away, so 720 to 30 is 30.
    const Case cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {90, 90, 0}, {-170, 170, -20}, {720, 30, 30}};
    for (const Case& c : cases)
        EXPECT_NEAR(SmoothFollow::ShorterTurn(c.from, c.to), c.turn, 1e-3f) << c.from << " -> " << c.to;
}

TEST_F(FollowTest, WithoutDampingItKeepsItsHeadingAndHeightAndOnlySlidesAlong)
{
    GameObject* car = Target({0, 2, 0}, 90);
    SmoothFollow* f = Follower(car, {0, 7, -10}, 0, 0, 0);
    // One frame lets the camera take its place first, so the height read next is its settled one.
    Frames(1);
    const float y = f->transform().Position().y;
    // The target jumps 10 up and turns from 90 to 200 degrees. With both dampings at 0 neither
    // change may reach the camera, and five frames give a slow creep time to show.
    car->transform().SetPositionAndRotation({30, 12, 5}, QuatEuler(0, 200, 0));
    Frames(5);
    EXPECT_FLOAT_EQ(f->transform().Position().y, y);
    EXPECT_NEAR(Across(f->transform(), car->transform()), 10, 1e-3f);
    EXPECT_NEAR(f->transform().Position().z, 5 - 10, 1e-3f) << "still behind along its old heading, +Z";
    const Vec3 look = glm::normalize(car->transform().Position() - f->transform().Position());
    EXPECT_NEAR(glm::dot(f->transform().Forward(), look), 1, 1e-4f) << "looking at the target";
}

TEST_F(FollowTest, DampingCatchesUpAndAFullStepTakesTheTargetsHeadingAtOnce)
{
    GameObject* car = Target({0, 0, 0}, 350);
    SmoothFollow* slow = Follower(car, {0, 5, -10}, 10, 1, 1);
    // The share is damping times step, 1 x 0.02, so the heading goes from 10 to 9.6.
    Frames(1, 0.02);  // a share of 0.02 of the 20 degrees, through 0
    EXPECT_NEAR(SmoothFollow::ShorterTurn(10, slow->transform().Heading()), -0.4f, 0.05f);
    // After ten seconds at damping 1 about 20 x e^-10 = 0.001 degrees are left, far inside the
    // tolerance.
    Run(10);
    EXPECT_NEAR(SmoothFollow::ShorterTurn(slow->transform().Heading(), 350), 0, 0.1f);
    EXPECT_NEAR(slow->transform().Position().y, 5, 0.01f);

    // From 100 to 350 the shorter turn is -110 degrees, and a share of 1 covers it in a single
    // frame.
    SmoothFollow* at = Follower(car, {0, 0, -10}, 100, 50, 0);  // 50 x 0.02 = 1
    Frames(1, 0.02);
    EXPECT_NEAR(SmoothFollow::ShorterTurn(at->transform().Heading(), 350), 0, 0.1f);
}

TEST_F(FollowTest, FollowTargetHangsAboveWhateverTheTargetsTurnAndStaysWithoutOne)
{
    GameObject* car = Target({3, 1, 4}, 0);
    GameObject* go = GameObject::Create("MapCam");
    auto* f = go->AddComponent<FollowTarget>();
    f->target = car;
    const Quat turned = QuatEuler(20, 30, 0);
    go->transform().SetRotation(turned);
    for (float heading : {0.f, 90.f, 233.f}) {
        car->transform().SetRotation(QuatEuler(0, heading, 0));
        Frames(1);
        // The target is at (3, 1, 4), so the camera hangs 7.5 straight above it. The same point is
        // expected for every heading, which shows that the offset is not turned with the target.
        EXPECT_NEAR(glm::distance(go->transform().Position(), Vec3(3, 8.5f, 4)), 0, 1e-4f);
    }
    // The absolute value is taken because a quaternion and its negative are the same rotation.
    EXPECT_GT(std::abs(glm::dot(go->transform().Rotation(), turned)), 0.99999f) << "its rotation is not touched";
    // With the target gone the camera must stay where it is put. The comparison is exact because
    // nothing should write the position at all.
    Engine::DestroyImmediate(car);
    go->transform().SetPosition({9, 9, 9});
    Frames(1);
    EXPECT_EQ(go->transform().Position(), Vec3(9, 9, 9));
}
