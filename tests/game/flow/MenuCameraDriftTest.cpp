// The main menu's camera drift over a made-up hilly ground: it joins up after every loop and rides
// the ground at its height, smoothly and at an even pace.
#include "GameFixture.h"

#include "engine/data/TerrainData.h"
#include "game/flow/MenuCameraDrift.h"

#include <cmath>

namespace {

// Rolling hills 200 m square with one sharp knoll by the way, on a 2 m grid.
TerrainData Hills()
{
    TerrainData t;
    // 101 points make 100 cells of 2 m, hence the 200 m.
    t.rows = t.cols = 101;
    t.cellSize = 2;
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.cols; ++c) {
            const float x = float(c) * 2, z = float(r) * 2;
            // A cone 6 m high at (140, 100) that loses 1 m per metre and ends 6 m out: 3 m from
            // its middle it adds 3 m. It stands on the first point of the path used below.
            const float knoll = std::max(0.f, 6 - std::hypot(x - 140, z - 100));
            // Heights go in row by row, with z along the rows and x along the columns. Without the
            // knoll they stay between 16 and 24 m.
            t.heights.push_back(20 + 4 * std::sin(x / 15) * std::cos(z / 11) + knoll);
        }
    return t;
}

}  // namespace

class MenuCameraDriftTest : public GameTest {
protected:
    MenuCameraDrift* MakeDrift()
    {
        GameObject* go = GameObject::Create("Main Camera");
        auto* d = go->AddComponent<MenuCameraDrift>();
        // Four points 40 m from (100, 100), a quarter turn apart. Their heights are 0, below the
        // hills, so the clearance must come from FollowGround(), which the tests call after this.
        d->path = {{140, 0, 100}, {100, 0, 140}, {60, 0, 100}, {100, 0, 60}};
        d->period = 40;
        Frames(1);  // traced on its first frame
        return d;
    }
};

TEST_F(MenuCameraDriftTest, JoinsUpAfterEveryLoop)
{
    MenuCameraDrift* d = MakeDrift();
    const TerrainData ground = Hills();
    d->FollowGround(ground);
    for (double t : {0.0, 3.7, 20.0, 39.99}) {
        for (int loops : {1, 3}) {
            // The same moment of the loop, one or three whole periods on.
            const double later = t + loops * double(d->period);
            EXPECT_LT(glm::length(d->PositionAt(t) - d->PositionAt(later)), 1e-3f) << t << " and " << later;
            // The dot product of two unit quaternions is 1 when they are the same rotation.
            EXPECT_GT(glm::dot(d->RotationAt(t), d->RotationAt(later)), 0.99999f) << t << " and " << later;
        }
    }
    // Driven by the frames: after one period's frames the camera stands and looks where it began.
    Frames(1);
    const Vec3 start = d->transform().Position();
    const Vec3 facing = d->transform().Forward();
    // 40 s at 0.02 s a frame is 2000 frames; rounding is needed because 0.02f is not exact. The
    // tolerances are wider than above, as small errors of the frame times add up.
    Frames(int(std::lround(d->period / 0.02f)));
    EXPECT_LT(glm::length(d->transform().Position() - start), 1e-2f);
    EXPECT_GT(glm::dot(d->transform().Forward(), facing), 0.9999f);
}

TEST_F(MenuCameraDriftTest, RidesTheGroundAtItsHeightSmoothlyAndEvenly)
{
    MenuCameraDrift* d = MakeDrift();
    const TerrainData ground = Hills();
    d->FollowGround(ground);
    // 800 samples of a 40 s loop lie 0.05 s apart, close enough to catch the narrow knoll.
    const int samples = 800;
    const double dt = double(d->period) / samples;
    float lowest = 1e9f, highest = -1e9f, shortestStep = 1e9f, longestStep = 0, steepest = 0;
    for (int i = 0; i < samples; ++i) {
        const Vec3 p = d->PositionAt(i * dt), next = d->PositionAt((i + 1) * dt);
        const float clearance = p.y - ground.HeightAt(p.x, p.z);
        lowest = std::min(lowest, clearance);
        highest = std::max(highest, clearance);
        // Ground distance only, without the climb: it measures the pace and is also the base of
        // the slope below.
        const float run = glm::length(Vec2(next.x - p.x, next.z - p.z));
        shortestStep = std::min(shortestStep, run);
        longestStep = std::max(longestStep, run);
        steepest = std::max(steepest, std::abs(next.y - p.y) / run);
        const Vec3 forward = d->RotationAt(i * dt) * Vec3(0, 0, 1);
        // A positive product means that the view is within 90 degrees of the way the camera is
        // moving, seen from above.
        EXPECT_GT(glm::dot(Vec2(forward.x, forward.z), Vec2(next.x - p.x, next.z - p.z)), 0) << "looks ahead at " << i;
    }
    EXPECT_GE(lowest, d->height - 0.05f) << "never lower than its height over the ground, the knoll included";
    EXPECT_LT(highest, d->height + 8) << "and no higher than the knoll lifts it";
    EXPECT_LT(steepest, 0.5f) << "it swells over rises instead of following every bump";
    // The slowest step must be at least 95% of the fastest.
    EXPECT_NEAR(shortestStep / longestStep, 1, 0.05) << "an even pace round the curve";
}

TEST_F(MenuCameraDriftTest, ToleratesAPathOfOnePlace)
{
    // No point, one point, and two at the same place: each path has no length, so dividing by it
    // would give a position that is not finite.
    for (std::vector<Vec3> path : {std::vector<Vec3>{}, {{5, 1, 5}}, {{5, 1, 5}, {5, 1, 5}}}) {
        GameObject* go = GameObject::Create("Main Camera");
        go->transform().SetPosition(Vec3(5, 5, 5));
        auto* d = go->AddComponent<MenuCameraDrift>();
        d->path = path;
        Frames(3);
        const Vec3 p = go->transform().Position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << path.size() << " points";
        Engine::Destroy(go);
        // Lets the removal take effect before the next camera of the same name is made.
        Frames(1);
    }
}
