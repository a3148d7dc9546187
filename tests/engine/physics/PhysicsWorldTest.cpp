// The physics server: trigger events, queries, rigid bodies and how it takes bad input.

#include "engine/core/Log.h"
#include "engine/physics/PhysicsScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Small scenes are built in a PhysicsWorld, stepped by kDt and compared with numbers worked out by
// hand. Trigger tests read the event list straight after a step and add it to running Counts,
// since an enter or leave is reported for the step it happened in. Query tests cast into worlds
// that have not been stepped; body tests set velocities, impulses or targets first and read the
// pose after stepping. No world is shared between tests. The expected values rest on a step of
// 0.02 s, so 50 steps make one second.
struct Counts {
    int enters = 0;
    int leaves = 0;
};

// Sorts the events of the latest step into enters and leaves. An event of any other pair fails the
// test, so this fits only scenes where trigger and other are the one pair that may report.
Counts CountEvents(const PhysicsWorld& world, ColliderId trigger, ColliderId other)
{
    Counts c;
    for (const TriggerEvent& e : world.TriggerEvents()) {
        EXPECT_EQ(e.trigger, trigger);
        EXPECT_EQ(e.other, other);
        EXPECT_EQ(e.triggerUser, world.UserId(trigger));
        EXPECT_EQ(e.otherUser, world.UserId(other));
        (e.entered ? c.enters : c.leaves)++;
    }
    return c;
}

// Something that moves through a trigger box at the origin, from x = -3 to x = 3.
enum class Mover { Character, Kinematic, Dynamic };

struct MoverCase {
    Mover mover;
    const char* name;
};

class TriggerCrossing : public ::testing::TestWithParam<MoverCase> {};

// The movers cover the same 6 m in 100 steps of 0.06 m, but by different routes through the world.
// The zone reaches from x = -0.5 to 0.5 and the boxes are 0.5 wide, so a box touches it at x =
// -0.75, after about 37 steps, and parts from it at x = 0.75, after about 62.
TEST_P(TriggerCrossing, EntersAndLeavesOnceEach)
{
    PhysicsWorld world;
    world.SetGravity(Vec3(0));
    AddFloor(world, -0.1f);
    ColliderId zone = AddBox(world, Vec3(0, 1, 0), Vec3(1, 2, 1), 9, true);
    ColliderId mover;
    Walker walker{world, {}};
    switch (GetParam().mover) {
    case Mover::Character:
        mover = world.AddCharacter(PlayerCapsule(), StandingAt(-3, -0.1f));
        walker.id = mover;
        break;
    case Mover::Kinematic:
        mover = AddBox(world, Vec3(-3, 1, 0), Vec3(0.5f, 0.5f, 0.5f), 50);
        world.AddBody(mover, BodyDesc{.isKinematic = true});
        break;
    case Mover::Dynamic:
        mover = AddBox(world, Vec3(-3, 1, 0), Vec3(0.5f, 0.5f, 0.5f), 50);
        world.AddBody(mover, BodyDesc{.mass = 2, .useGravity = false, .angularDrag = 1});
        world.SetVelocity(mover, Vec3(3, 0, 0));
        break;
    }

    Counts total;
    int enteredAt = -1, leftAt = -1;
    for (int i = 0; i < 100; ++i) {
        // walker.Step takes the place of world.Step here; calling both would advance the world
        // twice between two looks at the events.
        if (GetParam().mover == Mover::Character) walker.Step(Vec3(3, 0, 0));
        else {
            if (GetParam().mover == Mover::Kinematic)
                world.MovePosition(mover, world.Position(mover) + Vec3(3 * kDt, 0, 0));
            world.Step(kDt);
        }
        Counts c = CountEvents(world, zone, mover);
        if (c.enters) enteredAt = i;
        if (c.leaves) leftAt = i;
        total.enters += c.enters;
        total.leaves += c.leaves;
    }
    EXPECT_EQ(total.enters, 1);
    EXPECT_EQ(total.leaves, 1);
    EXPECT_LT(enteredAt, leftAt);
    EXPECT_GT(world.Position(mover).x, 2.5f) << "the trigger blocked nothing";
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerCrossing,
                         ::testing::Values(MoverCase{Mover::Character, "Character"},
                                           MoverCase{Mover::Kinematic, "Kinematic"},
                                           MoverCase{Mover::Dynamic, "Dynamic"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two triggers and a solid box overlap at the origin, which covers trigger against solid and
// trigger against trigger. None has a body or is a character, and such pairs must stay silent on
// later steps as well as the first.
TEST(Triggers, StaticCollidersNeverTriggerEachOther)
{
    PhysicsWorld world;
    AddBox(world, Vec3(0), Vec3(2, 2, 2), 1, true);
    AddBox(world, Vec3(0), Vec3(1, 1, 1), 2);
    AddBox(world, Vec3(0.5f, 0, 0), Vec3(1, 1, 1), 3, true);
    for (int i = 0; i < 5; ++i) {
        world.Step(kDt);
        EXPECT_TRUE(world.TriggerEvents().empty());
    }
}

// The crate starts wholly inside the zone, which spans y = 0 to 2, and drops within it to the
// floor. If falling asleep took it out of the overlaps, that would show as a leave.
TEST(Triggers, ABodyAsleepInATriggerStaysInside)
{
    PhysicsWorld world;
    AddFloor(world);
    ColliderId zone = AddBox(world, Vec3(0, 1, 0), Vec3(4, 2, 4), 9, true);
    ColliderId crate = AddBox(world, Vec3(0, 1.5f, 0), Vec3(0.5f, 0.5f, 0.5f), 50);
    world.AddBody(crate, BodyDesc{.mass = 5});
    Counts total;
    for (int i = 0; i < 400; ++i) {  // 8 s: long enough for the crate to fall asleep
        world.Step(kDt);
        Counts c = CountEvents(world, zone, crate);
        total.enters += c.enters;
        total.leaves += c.leaves;
    }
    EXPECT_EQ(total.enters, 1);
    EXPECT_EQ(total.leaves, 0);
    EXPECT_NEAR(world.Position(crate).y, 0.25f, 0.02f);
}

TEST(Triggers, DisabledOrRemovedCollidersDropOutWithoutALeave)
{
    enum class Change { DisableZone, DisableMover, RemoveZone, RemoveMover };
    for (Change change : {Change::DisableZone, Change::DisableMover, Change::RemoveZone, Change::RemoveMover}) {
        SCOPED_TRACE(int(change));
        PhysicsWorld world;
        AddFloor(world);
        ColliderId zone = AddBox(world, Vec3(0, 1, 0), Vec3(2, 2, 2), 9, true);
        ColliderId player = world.AddCharacter(PlayerCapsule(), StandingAt(0, 0));
        world.Step(kDt);
        // Asserted because the next line indexes the list, and because without a first enter the
        // missing leave below would prove nothing.
        ASSERT_EQ(world.TriggerEvents().size(), 1u);
        ASSERT_TRUE(world.TriggerEvents()[0].entered);

        ColliderId changed = (change == Change::DisableZone || change == Change::RemoveZone) ? zone : player;
        bool removes = change == Change::RemoveZone || change == Change::RemoveMover;
        if (removes) world.RemoveCollider(changed);
        else world.SetEnabled(changed, false);
        for (int i = 0; i < 3; ++i) {
            world.Step(kDt);
            EXPECT_TRUE(world.TriggerEvents().empty());
        }
        // A disabled collider keeps its id and can return. Its old overlap is forgotten, so
        // standing in the same place counts as a new enter.
        if (!removes) {
            world.SetEnabled(changed, true);
            world.Step(kDt);
            Counts c = CountEvents(world, zone, player);
            EXPECT_EQ(c.enters, 1) << "enabled again, it enters again";
            EXPECT_EQ(c.leaves, 0);
        } else {
            EXPECT_FALSE(world.Contains(changed));
        }
    }
}

// The mushroom is added solid and switched once the player exists, so the change must reach a
// collider already in the world. At 2 m/s the player goes from x = -2 to about x = 2 in 100 steps,
// right through it.
TEST(Triggers, MakingAColliderATriggerStartsItsOverlapsOver)
{
    PhysicsWorld world;
    AddFloor(world);
    ColliderId mushroom = AddBox(world, Vec3(0, 0.2f, 0), Vec3(0.4f, 0.4f, 0.4f), 9);
    ColliderId player = world.AddCharacter(PlayerCapsule(), StandingAt(-2, 0));
    world.SetTrigger(mushroom, true);
    Walker walker{world, player};
    Counts total;
    for (int i = 0; i < 100; ++i) {
        walker.Step(Vec3(2, 0, 0));
        Counts c = CountEvents(world, mushroom, player);
        total.enters += c.enters;
        total.leaves += c.leaves;
    }
    EXPECT_EQ(total.enters, 1);
    EXPECT_EQ(total.leaves, 1);
}

TEST(Queries, CastsSkipTriggersWhenAskedAndLayerTwoAlways)
{
    // A floor at y = 0 on layer 0 and a slab at y = 2 above it; casts go down from y = 5.
    struct Case {
        const char* name;
        bool slabIsTrigger;
        int slabLayer;
        uint32_t mask;
        bool ignoreTriggers;
        int expect;  // 0 nothing, 1 floor, 2 slab
    };
    // Layer 2 stays hidden even when the mask names it: with the full mask the cast goes on to the
    // floor, and 1u << 2 finds nothing because the floor on layer 0 is masked out.
    const Case cases[] = {
        {"solid slab", false, 0, ~0u, false, 2},
        {"trigger slab, triggers seen", true, 0, ~0u, false, 2},
        {"trigger slab, triggers ignored", true, 0, ~0u, true, 1},
        {"slab on layer 2", false, 2, ~0u, false, 1},
        {"only layer 2 asked", false, 2, 1u << 2, false, 0},
        {"slab on layer 5, masked out", false, 5, ~(1u << 5), false, 1},
        {"only layer 5 asked", false, 5, 1u << 5, false, 2},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        ColliderId floor = AddFloor(world);
        ColliderId slab = AddBox(world, Vec3(0, 2, 0), Vec3(4, 0.2f, 4), 2, c.slabIsTrigger, c.slabLayer);
        for (bool sphere : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (sphere ? ", sphere cast" : ", ray cast"));
            std::optional<CastHit> hit =
                sphere ? world.SphereCast(Vec3(0, 5, 0), 0.3f, Vec3(0, -1, 0), 10, c.mask, c.ignoreTriggers)
                       : world.Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, c.mask, c.ignoreTriggers);
            ASSERT_EQ(hit.has_value(), c.expect != 0);
            if (!hit) continue;
            float surface = c.expect == 2 ? 2.1f : 0.0f;
            EXPECT_EQ(hit->collider, c.expect == 2 ? slab : floor);
            EXPECT_EQ(hit->userId, c.expect == 2 ? 2u : 1u);
            // A sphere's distance is how far its centre travels, so it stops one radius short. The
            // slab's top is at 2.1, which gives 5 - 2.1 = 2.9 for the ray and 2.6 for the sphere.
            EXPECT_NEAR(hit->distance, 5 - surface - (sphere ? 0.3f : 0.0f), 0.01f);
            EXPECT_NEAR(hit->point.y, surface, 0.01f);
            EXPECT_GT(hit->normal.y, 0.99f);
        }
    }
}

// The sphere starts inside the player's own capsule and has the same radius, yet the cast must
// report the floor and not the player.
TEST(Queries, GroundProbeFromInsideTheCharacterSeesTheGround)
{
    PhysicsWorld world;
    ColliderId floor = AddFloor(world);
    CharacterDesc capsule = PlayerCapsule();
    ColliderId player = world.AddCharacter(capsule, StandingAt(0, 0));
    std::optional<CastHit> hit =
        world.SphereCast(world.Position(player), capsule.radius, Vec3(0, -1, 0), capsule.height * 0.5f, ~0u, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, floor);
    EXPECT_GT(hit->normal.y, 0.99f);

    // Unlike the cast above, an overlap does report the player. Vectors compare element by
    // element, so the order, floor before player, is checked too.
    std::vector<ColliderId> near = world.OverlapSphere(Vec3(0, 0, 0), 0.5f);
    EXPECT_EQ(near, (std::vector<ColliderId>{floor, player}));
    world.SetEnabled(player, false);
    EXPECT_EQ(world.OverlapSphere(Vec3(0, 0, 0), 0.5f), std::vector<ColliderId>{floor});
}

// Heights are stored row by row: sample (r, c) is heights[r * 4 + c] and lies at x = 10 + 2c, z =
// 20 + 2r. Row 1, column 2 holds 6, so the ray at (14, 22) must hit at y = 1 + 6 = 7. Unequal row
// and column counts expose swapped axes.
TEST(Queries, HeightfieldSamplesLieWhereTheyAreGiven)
{
    // 3 rows (z) by 4 columns (x), 2 m apart, placed with sample (0, 0) at (10, 1, 20).
    const std::vector<float> heights = {0,  1,  2, 3,  //
                                        4,  5,  6, 7,  //
                                        -1, -1, 8, 0};
    PhysicsWorld world;
    ColliderDesc d;
    d.shape = ColliderShape::Heightfield(3, 4, heights, 2);
    world.AddCollider(d, Vec3(10, 1, 20));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " col " + std::to_string(c));
            // Border samples are probed a hair inside the field.
            float x = std::clamp(10.0f + 2 * c, 10.001f, 15.999f), z = std::clamp(20.0f + 2 * r, 20.001f, 23.999f);
            std::optional<CastHit> hit = world.Raycast(Vec3(x, 50, z), Vec3(0, -1, 0), 100);
            ASSERT_TRUE(hit);
            EXPECT_NEAR(hit->point.y, 1 + heights[size_t(r) * 4 + c], 0.01f);
        }
    }
}

// In free fall the speed shows how much time was simulated: 50 steps of 0.02 s at 9.81 m/s² give
// 9.81 m/s. Skipped or doubled steps would miss that.
TEST(RigidBodies, OneStepPerCallUnderGravity)
{
    PhysicsWorld world;
    ColliderId ball = world.AddCollider(ColliderDesc{.shape = ColliderShape::Sphere(0.5f)}, Vec3(0, 100, 0));
    world.AddBody(ball, BodyDesc{.mass = 1, .angularDrag = 0});
    for (int i = 0; i < 50; ++i) world.Step(kDt);
    EXPECT_NEAR(world.Velocity(ball).y, -9.81f, 1e-3f);

    // The new gravity has to reach a body that already exists: one more second at 1 m/s² takes
    // 9.81 to 10.81.
    world.SetGravity(Vec3(0, -1, 0));
    for (int i = 0; i < 50; ++i) world.Step(kDt);
    EXPECT_NEAR(world.Velocity(ball).y, -10.81f, 1e-3f);

    world.SetUseGravity(ball, false);
    for (int i = 0; i < 50; ++i) world.Step(kDt);
    EXPECT_NEAR(world.Velocity(ball).y, -10.81f, 1e-3f);
}

// The velocity changes before any step runs: 20 / 10 kg = 2 m/s. The push acts 0.5 m above the
// centre, a turning impulse of -10 about z; with an inertia of 10 * (1 + 1) / 12 = 1.67 that gives
// about -6 rad/s. Frozen axes must drop the spin but keep the push.
TEST(RigidBodies, ImpulseAtAPointMovesAndSpinsACrate)
{
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "rotation frozen" : "free");
        PhysicsWorld world;
        AddFloor(world);
        ColliderId crate = AddBox(world, Vec3(0, 0.5f, 0), Vec3(1, 1, 1));
        world.AddBody(
            crate,
            BodyDesc{.mass = 10, .freezeRotationX = frozen, .freezeRotationY = frozen, .freezeRotationZ = frozen});
        world.AddImpulseAtPoint(crate, Vec3(20, 0, 0), Vec3(0, 1, 0));  // pushed at the top edge
        EXPECT_NEAR(world.Velocity(crate).x, 2, 1e-4f);
        if (frozen) {
            EXPECT_EQ(world.AngularVelocity(crate), Vec3(0));
        } else {
            EXPECT_LT(world.AngularVelocity(crate).z, -1);
        }
        for (int i = 0; i < 10; ++i) world.Step(kDt);
        EXPECT_GT(world.Position(crate).x, 0.2f);
        if (frozen) {
            EXPECT_NEAR(glm::dot(world.Rotation(crate), QuatIdentity()), 1, 1e-5f);
        }
    }
}

// The crate starts in contact, its underside and the lift's top both at y = 1.1. The lift rises
// 0.02 m per step of 0.02 s, hence the 1 m/s read back below. Its top ends at 2.1, so a carried
// crate sits near 2.35.
TEST(RigidBodies, KinematicBodiesFollowMovePositionAndIgnoreForces)
{
    PhysicsWorld world;
    ColliderId lift = AddBox(world, Vec3(0, 1, 0), Vec3(2, 0.2f, 2));
    world.AddBody(lift, BodyDesc{.isKinematic = true});
    ColliderId crate = AddBox(world, Vec3(0, 1.35f, 0), Vec3(0.5f, 0.5f, 0.5f));
    world.AddBody(crate, BodyDesc{.mass = 1});
    for (int i = 1; i <= 50; ++i) {
        world.MovePosition(lift, Vec3(0, 1 + i * 0.02f, 0));
        world.AddImpulse(lift, Vec3(100, 0, 0));
        world.Step(kDt);
        EXPECT_NEAR(world.Position(lift).y, 1 + i * 0.02f, 1e-5f);
        EXPECT_NEAR(world.Position(lift).x, 0, 1e-6f);
    }
    EXPECT_NEAR(world.Velocity(lift).y, 1, 1e-3f);
    EXPECT_GT(world.Position(crate).y, 2.2f) << "carried up by the kinematic body";

    world.MoveRotation(lift, QuatEuler(0, 90, 0));
    world.Step(kDt);
    EXPECT_NEAR(std::abs(glm::dot(world.Rotation(lift), QuatEuler(0, 90, 0))), 1, 1e-4f);
    // A quarter turn in one step is 1.57 / 0.02, about 79 rad/s; 10 is a loose lower bound.
    EXPECT_GT(world.AngularVelocity(lift).y, 10);
}

// One collider goes from static to dynamic and back, twice over, with the same id. Its 1.8 m
// capsule is centred 0.9 up and spans y = 5 to 6.8, inside the zone at 3 to 7, so at first it is
// gaining or losing the body, not movement, that starts or ends the pair.
TEST(RigidBodies, AColliderGainsAndLosesABodyAtRunTime)
{
    PhysicsWorld world;
    AddFloor(world);
    ColliderId zone = AddBox(world, Vec3(0, 5, 0), Vec3(4, 4, 4), 9, true);
    ColliderDesc capsule{.shape = ColliderShape::Capsule(0.4f, 1.8f), .center = Vec3(0, 0.9f, 0), .userId = 75};
    ColliderId creature = world.AddCollider(capsule, Vec3(0, 5, 0));
    auto stepAndCount = [&](int steps) {
        Counts total;
        for (int i = 0; i < steps; ++i) {
            world.Step(kDt);
            Counts c = CountEvents(world, zone, creature);
            total.enters += c.enters;
            total.leaves += c.leaves;
        }
        return total;
    };

    Counts c = stepAndCount(10);
    EXPECT_LT(glm::length(world.Position(creature) - Vec3(0, 5, 0)), 1e-5f) << "static: nothing moves it";
    EXPECT_EQ(c.enters, 0) << "static against static";

    ASSERT_TRUE(world.AddBody(
        creature, BodyDesc{.mass = 75, .freezeRotationX = true, .freezeRotationY = true, .freezeRotationZ = true}));
    EXPECT_TRUE(world.HasBody(creature));
    c = stepAndCount(10);
    EXPECT_LT(world.Position(creature).y, 4.9f);
    EXPECT_EQ(c.enters, 1);
    EXPECT_FALSE(world.AddBody(creature, BodyDesc{})) << "one body at a time";

    Vec3 held = world.Position(creature);
    world.RemoveBody(creature);
    EXPECT_FALSE(world.HasBody(creature));
    c = stepAndCount(10);
    EXPECT_EQ(world.Position(creature), held);
    // Losing the body ends the pair with a leave, whereas disabling or removing the collider ends
    // it silently.
    EXPECT_EQ(c.leaves, 1) << "static again: the pair is over";

    ASSERT_TRUE(world.AddBody(creature, BodyDesc{.mass = 75}));
    // It enters again where it hung, then falls out through the bottom of the zone, which gives
    // the leave.
    c = stepAndCount(200);
    EXPECT_NEAR(world.Position(creature).y, 0, 0.05f) << "fell to the floor; its centre offset is kept";
    EXPECT_EQ(c.enters, 1);
    EXPECT_EQ(c.leaves, 1);
}

TEST(PhysicsInput, BadInputGetsOneErrorAndNoCollider)
{
    auto withShape = [](ColliderShape s) { return ColliderDesc{.shape = std::move(s)}; };
    const std::pair<const char*, ColliderDesc> bad[] = {
        {"flat box", withShape(ColliderShape::Box(Vec3(1, 0, 1)))},
        {"negative sphere", withShape(ColliderShape::Sphere(-1))},
        {"NaN capsule", withShape(ColliderShape::Capsule(std::nanf(""), 2))},
        {"mesh index out of range", withShape(ColliderShape::Mesh({Vec3(0), Vec3(1, 0, 0)}, {0, 1, 2}))},
        {"mesh with a partial triangle", withShape(ColliderShape::Mesh({Vec3(0), Vec3(1, 0, 0)}, {0, 1}))},
        {"heightfield too small", withShape(ColliderShape::Heightfield(1, 4, {0, 0, 0, 0}, 1))},
        {"heightfield short of heights", withShape(ColliderShape::Heightfield(2, 2, {0, 0, 0}, 1))},
        {"heightfield zero cell", withShape(ColliderShape::Heightfield(2, 2, {0, 0, 0, 0}, 0))},
        {"layer 32", ColliderDesc{.layer = 32}},
    };
    PhysicsWorld world;
    // The errors are expected, so they are kept off stderr until the end of the test turns it on
    // again.
    Log::SetStderr(false);
    for (const auto& [name, desc] : bad) {
        SCOPED_TRACE(name);
        // A new capture per case, so one that logs twice cannot make up for one that logs nothing.
        LogCapture log;
        EXPECT_FALSE(world.AddCollider(desc, Vec3(0)));
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains("Physics: cannot add collider"));
    }
    EXPECT_EQ(world.ColliderCount(), 0u);

    CharacterDesc character = PlayerCapsule();
    character.slopeLimit = 120;
    ColliderId mesh =
        world.AddCollider(withShape(ColliderShape::Mesh({Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1)}, {0, 1, 2})), Vec3(0));
    ColliderId box = AddBox(world, Vec3(0), Vec3(1));
    {
        LogCapture log;
        EXPECT_FALSE(world.AddCharacter(character, Vec3(0)));
        EXPECT_FALSE(world.AddBody(mesh, BodyDesc{.mass = 1}));
        EXPECT_FALSE(world.AddBody(box, BodyDesc{.mass = 0}));
        world.Step(0);
        world.Step(std::nanf(""));
        world.SetLayer(box, -1);
        EXPECT_EQ(world.Move(box, Vec3(1, 0, 0)), CollisionNone);
        world.SetVelocity(box, Vec3(1, 0, 0));
        // This call is valid and logs nothing; it makes the id stale for SetPose on the next line.
        // Hence nine errors from ten calls.
        world.RemoveCollider(box);
        world.SetPose(box, Vec3(1), QuatIdentity());
        EXPECT_EQ(log.Lines().size(), 9u);
        for (const auto& [level, line] : log.Lines()) EXPECT_NE(line.find("Physics: "), std::string::npos) << line;
    }
    EXPECT_TRUE(world.AddBody(mesh, BodyDesc{.isKinematic = true})) << "a kinematic mesh is fine";
    Log::SetStderr(true);
}

}  // namespace
