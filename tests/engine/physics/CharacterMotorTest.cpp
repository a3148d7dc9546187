// The character capsule's Move: slopes, walls, ledges, steps, collision flags and hit reports.

#include "engine/physics/PhysicsScenes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives a capsule through small PhysicsWorld scenes and checks where it ends up and what the
// world reports about it. A typical test builds ground and obstacles, adds the character last so
// that it starts at StandingAt, and calls Walker::Step in a loop; Step picks a vertical speed from
// the previous grounded state, calls Move and then steps the world. Tests of a single motion call
// Move directly. Heights are compared through the feet, which is the capsule centre minus half its
// height, and a resting capsule hovers by its skin width of 0.08.
Vec3 Horizontal(Vec3 v) { return Vec3(v.x, 0, v.z); }

struct RampCase {
    RampKind kind;
    const char* name;
};

class RampWalk : public ::testing::TestWithParam<RampCase> {};

// Each leg is 110 steps of 5 * 0.02 = 0.1 m, so the walk goes from x = -2 to x = 9, 3 m past the
// top of the ramp, and back again. The return leg needs the position left by the first, so the two
// cannot be swapped or run apart.
TEST_P(RampWalk, KeepsHorizontalSpeedAndStaysGroundedUpAndDown)
{
    const float degrees = 20, run = 6, speed = 5;
    PhysicsWorld world;
    AddRamp(world, GetParam().kind, degrees, run);
    ColliderId player = world.AddCharacter(PlayerCapsule(), StandingAt(-2, 0));
    Walker walker{world, player};
    // A new character has made no move yet, so a few steps without horizontal speed let it settle
    // before grounding is asserted.
    for (int i = 0; i < 5; ++i) walker.Step(Vec3(0));
    ASSERT_TRUE(world.IsGrounded(player));

    // Up the ramp onto the plateau, then back down to the start.
    for (float dir : {1.0f, -1.0f}) {
        for (int i = 0; i < 110; ++i) {
            Vec3 before = world.Position(player);
            walker.Step(Vec3(dir * speed, 0, 0));
            Vec3 moved = world.Position(player) - before;
            SCOPED_TRACE("step " + std::to_string(i) + " at x " + std::to_string(before.x));
            // The full 0.1 m is expected horizontally on the slope too. Projecting the step onto a
            // 20 degree plane would leave 0.1 * cos² 20, about 0.088, and fail here.
            EXPECT_NEAR(moved.x, dir * speed * kDt, 1e-3f);
            EXPECT_NEAR(moved.z, 0, 1e-4f);
            // Downhill the ground drops 0.1 * tan 20, about 0.036 m a step, well within the 0.2 m
            // that Walker presses down, so contact must not be lost.
            EXPECT_TRUE(world.IsGrounded(player));
            EXPECT_NEAR(world.Velocity(player).x, dir * speed, 0.05f);
        }
        float x = world.Position(player).x;
        float feet = world.Position(player).y - PlayerCapsule().height * 0.5f;
        // The tolerance has to cover the skin. On the slope the round bottom widens the vertical
        // gap to (0.4 + 0.08) / cos 20 - 0.4, about 0.11, so 0.12 leaves little to spare.
        EXPECT_NEAR(feet, RampHeight(x, degrees, run), 0.12f) << "standing on the ground at x " << x;
    }
    EXPECT_NEAR(world.Position(player).x, -2, 0.01f);
}

// The same walk runs over three collider shapes with one profile. The last argument names each
// case after its ground, so these names must stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Grounds, RampWalk,
                         ::testing::Values(RampCase{RampKind::Boxes, "Boxes"}, RampCase{RampKind::Mesh, "Mesh"},
                                           RampCase{RampKind::Heightfield, "Heightfield"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The capsule's slope limit is 45 degrees, and the cases lie on both sides of it. Unhindered, 150
// steps of 0.06 m cover 9 m from x = -1.5, enough to reach the plateau that starts at x = 3.
TEST(CharacterMotor, SlopesSteeperThanTheLimitAreWalls)
{
    struct Case {
        float degrees;
        bool climbs;
    };
    for (Case c : {Case{30, true}, Case{40, true}, Case{55, false}, Case{70, false}}) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees");
        PhysicsWorld world;
        AddRamp(world, RampKind::Mesh, c.degrees, 3);
        ColliderId player = world.AddCharacter(PlayerCapsule(), StandingAt(-1.5f, 0));
        Walker walker{world, player};
        for (int i = 0; i < 150; ++i) walker.Step(Vec3(3, 0, 0));
        float feet = world.Position(player).y - PlayerCapsule().height * 0.5f;
        if (c.climbs) {
            EXPECT_NEAR(feet, RampHeight(3, c.degrees, 3), 0.12f);
        } else {
            // Feet resting on the flat are at 0.08, so 0.15 allows only a slight rise at the foot
            // of the slope. Creeping upwards, or using the step offset to gain height, would
            // exceed it.
            EXPECT_LT(feet, 0.15f);
        }
        EXPECT_TRUE(world.IsGrounded(player));
    }
}

TEST(CharacterMotor, WalksOverRollingTerrainWithoutSinkingOrSticking)
{
    // Hills of up to about 25 degrees over a 60 m heightfield, walked round in a circle for 20 s.
    const int n = 121;
    const float cell = 0.5f, x0 = -30;
    auto height = [](float x, float z) {
        return 0.8f * std::sin(x * 0.5f) * std::cos(z * 0.4f) + 0.3f * std::sin(z * 1.1f);
    };
    std::vector<float> h(size_t(n) * n);
    // Rows run along z and columns along x, both starting at -30, which matches the collider's
    // placement at (x0, 0, x0).
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) h[size_t(r) * n + c] = height(x0 + c * cell, x0 + r * cell);
    PhysicsWorld world;
    world.AddCollider(ColliderDesc{.shape = ColliderShape::Heightfield(n, n, h, cell)}, Vec3(x0, 0, x0));
    ColliderId player = world.AddCharacter(PlayerCapsule(), StandingAt(10, height(10, 0) + 0.5f));
    Walker walker{world, player};
    int grounded = 0;
    float travelled = 0;
    for (int i = 0; i < 1000; ++i) {
        // The heading turns at 0.4 rad/s while the speed is 4 m/s, giving a circle of radius 4 /
        // 0.4 = 10 around the origin, well inside the field. The 1000 steps turn it by 8 rad, a
        // little over one lap.
        float a = i * kDt * 0.4f;
        Vec3 before = world.Position(player);
        walker.Step(Vec3(-std::sin(a), 0, std::cos(a)) * 4.0f);
        Vec3 p = world.Position(player);
        travelled += glm::length(Horizontal(p - before));
        float feet = p.y - PlayerCapsule().height * 0.5f;
        // The collider only samples the height function every 0.5 m, so its surface can differ
        // slightly from the smooth formula; the 0.1 m margin absorbs that.
        ASSERT_GT(feet, height(p.x, p.z) - 0.1f) << "sank into the ground at step " << i;
        grounded += world.IsGrounded(player);
    }
    // The start is 0.5 m above standing height, so the first steps are a fall. At most 9 of the
    // 1000 steps may be airborne, which covers the drop but not repeated hops over the crests.
    EXPECT_GT(grounded, 990);
    EXPECT_NEAR(travelled, 4.0f * 1000 * kDt, 1.0f);
}

TEST(CharacterMotor, StopsAtAWallAndSlidesAlongIt)
{
    const float wallFace = 2, speed = 5;
    const CharacterDesc capsule = PlayerCapsule();
    struct Case {
        Vec3 heading;
        float speedAlongWall;
    };
    // Head-on, nothing of the motion is left along the wall. At 45 degrees the part parallel to it
    // must survive: 5 * sqrt(0.5), about 3.54 m/s.
    for (Case c : {Case{Vec3(1, 0, 0), 0}, Case{glm::normalize(Vec3(1, 0, 1)), speed * std::sqrt(0.5f)}}) {
        SCOPED_TRACE("heading z " + std::to_string(c.heading.z));
        PhysicsWorld world;
        AddFloor(world);
        AddBox(world, Vec3(wallFace + 0.5f, 2, 0), Vec3(1, 4, 40), 7);
        ColliderId player = world.AddCharacter(capsule, StandingAt(0, 0));
        Walker walker{world, player};
        uint32_t seen = 0;
        for (int i = 0; i < 50; ++i) {
            Vec3 before = world.Position(player);
            seen |= walker.Step(c.heading * speed);
            EXPECT_LE(world.Position(player).x, wallFace - capsule.radius + 1e-3f);
            // By step 40 both headings have reached the wall: the diagonal gains about 0.071 m a
            // step in x and needs some 23 steps for 1.6 m. Only the sliding phase is measured.
            if (i >= 40) {
                EXPECT_NEAR((world.Position(player).z - before.z) / kDt, c.speedAlongWall, 0.05f * speed);
            }
        }
        EXPECT_GE(world.Position(player).x, wallFace - capsule.radius - 2 * capsule.skinWidth);
        // Flags are gathered over the whole walk, so equality also proves that the wall was
        // touched and that nothing was ever reported above.
        EXPECT_EQ(seen, CollisionSides | CollisionBelow);
        EXPECT_TRUE(world.IsGrounded(player));
    }
}

TEST(CharacterMotor, StopsInACorner)
{
    PhysicsWorld world;
    AddFloor(world);
    AddBox(world, Vec3(2.5f, 2, 0), Vec3(1, 4, 10));
    AddBox(world, Vec3(0, 2, 2.5f), Vec3(10, 4, 1));
    ColliderId player = world.AddCharacter(PlayerCapsule(), StandingAt(0, 0));
    Walker walker{world, player};
    for (int i = 0; i < 60; ++i) walker.Step(glm::normalize(Vec3(1, 0, 0.6f)) * 5.0f);
    Vec3 end = world.Position(player);
    // The capsule is already wedged, so ten more pushes may not shift it by more than a
    // millimetre. Sliding off one wall into the other and back would show up here as jitter.
    for (int i = 0; i < 10; ++i) walker.Step(glm::normalize(Vec3(1, 0, 0.6f)) * 5.0f);
    EXPECT_LT(glm::length(Horizontal(world.Position(player) - end)), 1e-3f);
    EXPECT_LE(end.x, 2 - 0.4f + 1e-3f);
    EXPECT_LE(end.z, 2 - 0.4f + 1e-3f);
}

// Counts changes of the grounded state, because a flicker while the round bottom passes over the
// rim would be missed by looking at the end position alone. The walk is 6 m, from 1 m before the
// edge to well beyond it.
TEST(CharacterMotor, WalkingOffALedgeLeavesTheGroundOnceAndLandsOnce)
{
    PhysicsWorld world;
    AddFloor(world);
    AddBox(world, Vec3(-5, 1, 0), Vec3(10, 2, 10));  // platform top at y = 2, edge at x = 0
    ColliderId player = world.AddCharacter(PlayerCapsule(), StandingAt(-1, 2));
    Walker walker{world, player};
    walker.Step(Vec3(0));
    ASSERT_TRUE(world.IsGrounded(player));

    int takeOffs = 0, landings = 0;
    bool grounded = true;
    for (int i = 0; i < 100; ++i) {
        walker.Step(Vec3(3, 0, 0));
        bool now = world.IsGrounded(player);
        takeOffs += grounded && !now;
        landings += !grounded && now;
        grounded = now;
    }
    EXPECT_EQ(takeOffs, 1);
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(grounded);
    EXPECT_NEAR(world.Position(player).y, StandingAt(0, 0).y, 0.02f);
}

TEST(CharacterMotor, ClimbsStepsUpToTheStepOffset)
{
    struct Case {
        float height;
        bool climbs;
    };
    const CharacterDesc capsule = PlayerCapsule();  // step offset 0.3
    // The limit itself must be climbable. 0.34 lies between 0.3 and 0.3 + 0.08, so it fails if the
    // skin width is added to the step offset by mistake.
    for (Case c : {Case{0.1f, true}, Case{0.25f, true}, Case{0.3f, true}, Case{0.34f, false}, Case{0.6f, false}}) {
        SCOPED_TRACE("step " + std::to_string(c.height));
        PhysicsWorld world;
        AddFloor(world);
        AddBox(world, Vec3(3, c.height * 0.5f, 0), Vec3(4, c.height, 10));  // front face at x = 1
        ColliderId player = world.AddCharacter(capsule, StandingAt(-1, 0));
        Walker walker{world, player};
        for (int i = 0; i < 100; ++i) walker.Step(Vec3(2, 0, 0));
        Vec3 end = world.Position(player);
        if (c.climbs) {
            // Free walking covers 100 * 0.04 = 4 m and ends near x = 3, on top of the box. A
            // blocked capsule stops with its centre at most at 1 - 0.4 = 0.6.
            EXPECT_GT(end.x, 2.5f);
            EXPECT_NEAR(end.y, StandingAt(0, c.height).y, 0.02f);
        } else {
            EXPECT_LE(end.x, 1 - capsule.radius + 1e-3f);
            EXPECT_NEAR(end.y, StandingAt(0, 0).y, 0.02f);
        }
        EXPECT_TRUE(world.IsGrounded(player));
    }
}

TEST(CharacterMotor, ReportsTheSidesTouched)
{
    struct Case {
        const char* name;
        Vec3 start;
        Vec3 delta;
        uint32_t flags;
    };
    // A floor at 0, a wall face at x = 1, a ceiling underside at y = 4 over x < -3.
    const Case cases[] = {
        {"resting on the floor", StandingAt(0, 0), Vec3(0, -0.2f, 0), CollisionBelow},
        {"into the wall", StandingAt(0, 0), Vec3(1, -0.2f, 0), CollisionBelow | CollisionSides},
        {"up into the ceiling", Vec3(-5, 2.8f, 0), Vec3(0, 0.5f, 0), CollisionAbove},
        {"in the air", Vec3(-1, 3, 0), Vec3(0.1f, -0.1f, 0), CollisionNone},
        {"in the air into the wall", Vec3(0.4f, 3, 0), Vec3(0.5f, 0, 0), CollisionSides},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        AddFloor(world);
        AddBox(world, Vec3(1.5f, 5, 0), Vec3(1, 10, 10));
        AddBox(world, Vec3(-8, 4.5f, 0), Vec3(10, 1, 10));
        ColliderId player = world.AddCharacter(PlayerCapsule(), c.start);
        // A new world for each case means the flags come from this one Move, with nothing carried
        // over from an earlier contact.
        EXPECT_EQ(world.Move(player, c.delta, kDt), c.flags);
        EXPECT_EQ(world.LastCollisionFlags(player), c.flags);
        EXPECT_EQ(world.IsGrounded(player), (c.flags & CollisionBelow) != 0);
    }
}

TEST(CharacterMotor, ShortMovesAreSkippedAndTriggersDoNotBlock)
{
    PhysicsWorld world;
    AddFloor(world);
    AddBox(world, Vec3(1, 1, 0), Vec3(0.5f, 2, 4), 5, true);
    ColliderId player = world.AddCharacter(PlayerCapsule(), StandingAt(0, 0));
    Vec3 start = world.Position(player);

    // Half of minMoveDistance, so the position must stay exactly equal, not just close.
    world.Move(player, Vec3(0.0005f, 0, 0), kDt);
    EXPECT_EQ(world.Position(player), start);
    EXPECT_EQ(world.Velocity(player), Vec3(0));

    EXPECT_EQ(world.Move(player, Vec3(2, 0, 0), kDt) & CollisionSides, 0u);
    // The skipped 0.0005 must not be saved up for this move: 2.0005 would miss the 1e-4 tolerance.
    EXPECT_NEAR(world.Position(player).x, 2, 1e-4f);
    EXPECT_NEAR(world.Velocity(player).x, 2 / kDt, 1e-2f);
}

TEST(CharacterMotor, ReportsEachColliderTouchedAndLetsTheCallerPushACrate)
{
    PhysicsWorld world;
    ColliderId floor = AddFloor(world, 0, 1);
    ColliderId crate = AddBox(world, Vec3(1.5f, 0.5f, 0), Vec3(1, 1, 1), 42);
    ASSERT_TRUE(world.AddBody(crate, BodyDesc{.mass = 2}));
    ColliderId player = world.AddCharacter(PlayerCapsule(), StandingAt(0, 0));

    std::vector<CharacterHit> hits;
    int crateTouches = 0;
    Vec3 velocityAtFirstTouch(0);
    // The callback runs inside Move, while the character still has its previous velocity. The
    // impulse of 2 on a mass of 2 adds about 1 m/s along the motion for each touch.
    world.onControllerHit = [&](const CharacterHit& hit) {
        hits.push_back(hit);
        if (hit.collider != crate) return;
        if (crateTouches++ == 0) velocityAtFirstTouch = world.Velocity(hit.character);
        world.AddImpulseAtPoint(hit.collider, hit.moveDirection * 2.0f, hit.point);
    };
    Walker walker{world, player};
    for (int i = 0; i < 60; ++i) walker.Step(Vec3(3, 0, 0));

    EXPECT_NEAR(velocityAtFirstTouch.x, 3, 0.01f) << "a hit sees the velocity from before the move";
    EXPECT_GT(world.Position(crate).x, 1.7f) << "pushed along";
    bool sawCrate = false, sawFloor = false;
    for (const CharacterHit& h : hits) {
        EXPECT_EQ(h.character, player);
        EXPECT_EQ(h.characterUser, 100u);
        EXPECT_LT(glm::dot(h.normal, h.moveDirection), 0) << "a touched surface faces the motion";
        EXPECT_GE(h.moveLength, 0.0f);
        EXPECT_LE(h.moveLength, 3 * kDt + 0.5f);
        if (h.collider == crate) {
            EXPECT_EQ(h.colliderUser, 42u);
            // The crate may also be touched by motion in another direction, so the normal is
            // checked only for hits that came mainly along x.
            if (h.moveDirection.x > 0.9f) {
                sawCrate = true;
                EXPECT_LT(h.normal.x, -0.9f);
            }
        }
        if (h.collider == floor) {
            sawFloor = true;
            EXPECT_GT(h.normal.y, 0.99f);
            EXPECT_LT(h.moveDirection.y, -0.99f);
        }
    }
    EXPECT_TRUE(sawCrate);
    EXPECT_TRUE(sawFloor);
}

TEST(CharacterMotor, IsPushedOutOfABodyThatMovedIntoIt)
{
    PhysicsWorld world;
    AddFloor(world);
    ColliderId player = world.AddCharacter(PlayerCapsule(), StandingAt(0, 0));
    ColliderId crate = AddBox(world, Vec3(0.6f, 0.5f, 0), Vec3(1, 1, 1));  // overlaps the capsule by 0.3
    // The move has no horizontal part, so any sideways change is the push out of the overlap. The
    // crate's near face is at x = 0.1, which puts the freed centre at -0.3 or less.
    world.Move(player, Vec3(0, -0.2f, 0), kDt);
    EXPECT_LE(world.Position(player).x, 0.1f - 0.4f + 1e-3f);
    EXPECT_TRUE(world.IsGrounded(player));
    (void)crate;
}

}  // namespace
