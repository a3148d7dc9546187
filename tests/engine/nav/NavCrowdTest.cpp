/*
 * Moves agents over a mesh of two neighbouring pieces in fixed time steps and checks where they
 * end up. A test adds an agent, gives it a destination and calls Update repeatedly, then reads
 * position, velocity and path state back by id. The crowd works on the fixture's mesh, whose
 * pieces can be removed and added between updates, so agents have to lose and regain their ground
 * without being created anew. Each test gets a new mesh and crowd, while the baked tiles are
 * shared.
 */
#include "NavTestWorld.h"

#include "engine/nav/NavCrowd.h"

using namespace navtest;

namespace {

// Seconds per update, so 50 steps make one second and a budget of 1500 steps is 30 seconds.
constexpr float kStep = 0.02f;

// Steps until the agent has arrived and come to rest, or the step budget runs out.
int WalkUntilStopped(NavCrowd& crowd, int id, int maxSteps)
{
    for (int i = 0; i < maxSteps; ++i) {
        crowd.Update(kStep);
        // Arrival alone is not enough, as the agent may still be slowing down. The result is the
        // number of steps taken, at least 1, so callers test for more than 0.
        if (crowd.ReachedDestination(id) && glm::length(crowd.Velocity(id)) < 0.05f) return i + 1;
    }
    return -1;
}

class NavCrowdTest : public testing::Test {
protected:
    void SetUp() override
    {
        pieceA = mesh.AddTiles(SharedWorld().a);
        pieceB = mesh.AddTiles(SharedWorld().b);
        ASSERT_NE(pieceA, 0);
        ASSERT_NE(pieceB, 0);
    }

    // Declared before the crowd, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    NavMesh mesh;
    NavCrowd crowd{mesh};
    int pieceA = 0, pieceB = 0;
};

}  // namespace

TEST_F(NavCrowdTest, WalksAroundATrunkToADestination30mAway)
{
    // The straight line between these points passes through the middle of the trunk.
    const Vec3 start = kTrunk - Vec3(15, 0, 0), goal = kTrunk + Vec3(15, 0, 0);
    const int id = crowd.AddAgent(start, {});
    ASSERT_TRUE(crowd.SetDestination(id, goal));
    float travelled = 0, nearestToTrunk = INFINITY;
    Vec3 last = crowd.Position(id);
    int steps = 0;
    for (; steps < 1500 && !crowd.ReachedDestination(id); ++steps) {
        crowd.Update(kStep);
        const Vec3 p = crowd.Position(id);
        travelled += glm::distance(p, last);
        last = p;
        nearestToTrunk = std::min(nearestToTrunk, glm::distance(Vec2(p.x, p.z), Vec2(kTrunk.x, kTrunk.z)));
    }
    EXPECT_TRUE(crowd.ReachedDestination(id)) << "after " << steps << " steps at " << last.x << ", " << last.z;
    EXPECT_LT(glm::distance(last, goal), 0.2f);
    // The direct way is 30 m and arrival may fall up to 0.2 m short, so more than 30.5 m proves a
    // detour.
    EXPECT_GT(travelled, 30.5f);  // it went round, not through
    // The same clearance and tolerance as in the baker's trunk test.
    EXPECT_GT(nearestToTrunk, kTrunkRadius + 0.5f - 0.45f);
    // 30 m at 3.5 m/s takes about 8.6 s or 429 steps; half as much again allows about 643.
    EXPECT_LT(steps, 30 / 3.5f / kStep * 1.5f);  // at about its top speed
}

TEST_F(NavCrowdTest, AgentsWalkingAtEachOtherStepAside)
{
    // Head on along one line, in open ground: each must give way to the other, and both arrive.
    const Vec3 west(10, 0, 30), east(30, 0, 30);
    NavAgentParams params;
    params.radius = 0.5f;
    const int a = crowd.AddAgent(west, params), b = crowd.AddAgent(east, params);
    ASSERT_TRUE(crowd.SetDestination(a, east));
    ASSERT_TRUE(crowd.SetDestination(b, west));
    float closest = INFINITY;
    for (int i = 0; i < 1000 && !(crowd.ReachedDestination(a) && crowd.ReachedDestination(b)); ++i) {
        crowd.Update(kStep);
        const Vec3 d = crowd.Position(a) - crowd.Position(b);
        closest = std::min(closest, glm::length(Vec2(d.x, d.z)));
    }
    EXPECT_TRUE(crowd.ReachedDestination(a));
    EXPECT_TRUE(crowd.ReachedDestination(b));
    // Two radii of 0.5 m touch at 1 m between centres, and a tenth less, 0.9 m, is tolerated.
    EXPECT_GT(closest, 2 * params.radius * 0.9f);
}

TEST_F(NavCrowdTest, StopsAtItsStoppingDistance)
{
    for (float stopping : {0.0f, 1.5f, 4.0f}) {
        NavAgentParams params;
        params.stoppingDistance = stopping;
        const Vec3 start(10, 0, 10), goal(30, 0, 10);
        const int id = crowd.AddAgent(start, params);
        ASSERT_TRUE(crowd.SetDestination(id, goal));
        ASSERT_GT(WalkUntilStopped(crowd, id, 1500), 0) << stopping;
        const Vec3 stopped = crowd.Position(id);
        EXPECT_NEAR(glm::distance(stopped, goal), stopping, 0.15f) << stopping;
        // The remaining distance is measured to the goal, not to the stopping point: with a
        // stopping distance of 4 the agent rests near x = 26 and still reports about 4.
        EXPECT_NEAR(crowd.RemainingDistance(id), stopping, 0.15f) << stopping;
        for (int i = 0; i < 100; ++i) crowd.Update(kStep);
        EXPECT_LT(glm::distance(crowd.Position(id), stopped), 0.05f) << stopping << ": it crept on";
        // Every round starts from the same spot, so the previous agent has to make room.
        crowd.RemoveAgent(id);
    }
}

TEST_F(NavCrowdTest, HeldAgentsDoNotMoveAndWalkOnWhenReleased)
{
    struct Case {
        const char* name;
        std::function<void(NavCrowd&, int)> hold, release;
    };
    const Case cases[] = {
        {"disabled", [](NavCrowd& c, int id) { c.SetEnabled(id, false); },
         [](NavCrowd& c, int id) { c.SetEnabled(id, true); }},
        {"speed 0", [](NavCrowd& c, int id) { c.SetSpeed(id, 0); }, [](NavCrowd& c, int id) { c.SetSpeed(id, 3.5f); }},
    };
    for (const Case& c : cases) {
        const int id = crowd.AddAgent({10, 0, 50}, {});
        const Vec3 goal(25, 0, 50);
        // Held before the destination is set: the request must succeed all the same and be kept,
        // because release does not repeat it.
        c.hold(crowd, id);
        ASSERT_TRUE(crowd.SetDestination(id, goal)) << c.name;
        const Vec3 before = crowd.Position(id);
        for (int i = 0; i < 200; ++i) crowd.Update(kStep);
        EXPECT_LT(glm::distance(crowd.Position(id), before), 0.01f) << c.name;
        EXPECT_EQ(crowd.Velocity(id), Vec3(0)) << c.name;
        c.release(crowd, id);
        EXPECT_GT(WalkUntilStopped(crowd, id, 1500), 0) << c.name;
        EXPECT_LT(glm::distance(crowd.Position(id), goal), 0.2f) << c.name;
        crowd.RemoveAgent(id);
    }
}

TEST_F(NavCrowdTest, WarpPlacesTheAgentAndDropsItsPath)
{
    const int id = crowd.AddAgent({10, 0, 10}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {50, 0, 10}));
    // One second of walking, so that the warp has real speed and a path to cancel.
    for (int i = 0; i < 50; ++i) crowd.Update(kStep);
    ASSERT_GT(glm::length(crowd.Velocity(id)), 1.0f);
    // The point is half a metre above the ground, and the agent is expected down on it.
    EXPECT_TRUE(crowd.Warp(id, {60, 0.5f, 50}));
    EXPECT_LT(glm::distance(crowd.Position(id), Vec3(60, 0, 50)), 0.2f);
    EXPECT_FALSE(crowd.HasPath(id));
    // Another second of updates shows that the old destination no longer pulls it away.
    for (int i = 0; i < 50; ++i) crowd.Update(kStep);
    EXPECT_LT(glm::distance(crowd.Position(id), Vec3(60, 0, 50)), 0.2f);
    // A failed warp does not leave the agent on its former ground: it is off the mesh afterwards.
    EXPECT_FALSE(crowd.Warp(id, {1000, 0, 1000}));  // nothing loaded there
    EXPECT_FALSE(crowd.OnNavMesh(id));
}

TEST_F(NavCrowdTest, CrossesFromOnePieceIntoItsNeighbour)
{
    // The pieces meet at x = 125, after two tiles of 62.5 m, so this path crosses the seam.
    const int id = crowd.AddAgent({110, 0, 20}, {});
    const Vec3 goal(140, 0, 20);
    ASSERT_TRUE(crowd.SetDestination(id, goal));
    ASSERT_GT(WalkUntilStopped(crowd, id, 1500), 0);
    EXPECT_LT(glm::distance(crowd.Position(id), goal), 0.2f);
}

TEST_F(NavCrowdTest, AgentsSurviveTheirPieceBeingUnloaded)
{
    // This agent stands on the piece about to go; the other is on the first piece with its goal on
    // the second.
    const int standing = crowd.AddAgent({200, 0, 30}, {});
    const int walking = crowd.AddAgent({100, 0, 40}, {});
    ASSERT_TRUE(crowd.SetDestination(standing, {210, 0, 30}));
    ASSERT_TRUE(crowd.SetDestination(walking, {180, 0, 40}));
    for (int i = 0; i < 20; ++i) crowd.Update(kStep);

    mesh.RemoveTiles(pieceB);
    const Vec3 stranded = crowd.Position(standing);
    for (int i = 0; i < 300; ++i) crowd.Update(kStep);
    EXPECT_FALSE(crowd.OnNavMesh(standing));
    EXPECT_FALSE(crowd.HasPath(standing));
    // Compared exactly: an agent without ground must not drift at all.
    EXPECT_EQ(crowd.Position(standing), stranded);
    EXPECT_EQ(crowd.Velocity(standing), Vec3(0));
    EXPECT_LE(crowd.Position(walking).x, 125.5f);  // held at the edge of what is loaded
    // A goal on ground that is not loaded is refused.
    EXPECT_FALSE(crowd.SetDestination(walking, {180, 0, 40}));

    // The piece comes back: both walk on.
    ASSERT_NE(mesh.AddTiles(SharedWorld().b), 0);
    // Agents find their ground again during Update, not at the moment the tiles are added.
    for (int i = 0; i < 5; ++i) crowd.Update(kStep);
    EXPECT_TRUE(crowd.OnNavMesh(standing));
    ASSERT_TRUE(crowd.SetDestination(walking, {180, 0, 40}));
    EXPECT_GT(WalkUntilStopped(crowd, walking, 2000), 0);
    // No new destination was set for this one: it remembers the old one even though HasPath was
    // false meanwhile. It has also been walking during the loop above, so it may need just one
    // more step here.
    EXPECT_GT(WalkUntilStopped(crowd, standing, 1000), 0);
}

TEST_F(NavCrowdTest, AgentAddedWhereNothingIsLoadedWaitsForItsGround)
{
    mesh.RemoveTiles(pieceB);
    // Adding succeeds without ground: the id is valid and the agent keeps the exact position given
    // until tiles appear beneath it.
    const int id = crowd.AddAgent({200, 0, 30}, {});
    ASSERT_NE(id, 0);
    for (int i = 0; i < 10; ++i) crowd.Update(kStep);
    EXPECT_FALSE(crowd.OnNavMesh(id));
    EXPECT_EQ(crowd.Position(id), Vec3(200, 0, 30));
    mesh.AddTiles(SharedWorld().b);
    crowd.Update(kStep);
    EXPECT_TRUE(crowd.OnNavMesh(id));
}

TEST_F(NavCrowdTest, UnknownIdsAreHarmless)
{
    crowd.RemoveAgent(42);
    crowd.SetSpeed(42, 1);
    crowd.SetEnabled(42, false);
    EXPECT_FALSE(crowd.SetDestination(42, {10, 0, 10}));
    EXPECT_FALSE(crowd.Warp(42, {10, 0, 10}));
    EXPECT_FALSE(crowd.HasPath(42));
    // An unknown id reports 0 as well, so a remaining distance of 0 does not by itself prove
    // arrival.
    EXPECT_EQ(crowd.RemainingDistance(42), 0);
    crowd.Update(kStep);
}
