// Loose bodies on a heightfield: where the ground is, and boxes and spheres landing, resting and
// sliding on it.

#include "engine/physics/TerrainContact.h"
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

constexpr float kDt = 0.02f;
constexpr float kPi = 3.14159265f;

using Ground = std::function<float(float x, float z)>;

// A field of n × n samples `cell` apart with sample (0, 0) at `origin`, heights from `ground`.
ColliderShape Field(const Ground& ground, Vec3 origin, int n, float cell)
{
    std::vector<float> h;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) h.push_back(ground(origin.x + c * cell, origin.z + r * cell));
    return ColliderShape::Heightfield(n, n, h, cell);
}

TEST(TerrainShape, SurfaceIsWhereRaysHitTheGround)
{
    const Vec3 origin(-7, 2, 5);
    const int n = 9;
    const float cell = 1.5f;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> bump(-1.5f, 1.5f);
    std::vector<float> heights(size_t(n) * n);
    for (float& h : heights) h = bump(rng);
    PhysicsWorld world;
    world.AddCollider(ColliderDesc{.shape = ColliderShape::Heightfield(n, n, heights, cell)}, origin);

    TerrainShape shape(n, n, heights.data(), *std::min_element(heights.begin(), heights.end()),
                       *std::max_element(heights.begin(), heights.end()));
    shape.setLocalScaling(btVector3(cell, 1, cell));
    const btVector3 centre(
        (n - 1) * cell * 0.5f,
        (*std::min_element(heights.begin(), heights.end()) + *std::max_element(heights.begin(), heights.end())) * 0.5f,
        (n - 1) * cell * 0.5f);
    std::uniform_real_distribution<float> across(0.01f, (n - 1) * cell - 0.01f);
    for (int i = 0; i < 300; ++i) {
        const float x = origin.x + across(rng), z = origin.z + across(rng);
        std::optional<CastHit> hit = world.Raycast(Vec3(x, 50, z), Vec3(0, -1, 0), 100);
        ASSERT_TRUE(hit);
        btScalar height;
        btVector3 normal;
        const btVector3 local = btVector3(x - origin.x, 0, z - origin.z) - btVector3(centre.x(), 0, centre.z());
        ASSERT_TRUE(shape.Surface(local, height, normal));
        EXPECT_NEAR(height + centre.y() + origin.y, hit->point.y, 1e-3f) << "at " << x << ", " << z;
        // The cells split from (c, r) to (c + 1, r + 1), as the drawn terrain does.
        const float gx = (x - origin.x) / cell, gz = (z - origin.z) / cell;
        const int c = std::min(int(gx), n - 2), r = std::min(int(gz), n - 2);
        const float fx = gx - c, fz = gz - r;
        auto h = [&](int cc, int rr) { return heights[size_t(rr) * n + size_t(cc)]; };
        const float drawn = fz >= fx ? h(c, r) + (h(c + 1, r + 1) - h(c, r + 1)) * fx + (h(c, r + 1) - h(c, r)) * fz
                                     : h(c, r) + (h(c + 1, r) - h(c, r)) * fx + (h(c + 1, r + 1) - h(c + 1, r)) * fz;
        EXPECT_NEAR(hit->point.y, origin.y + drawn, 1e-3f) << "at " << x << ", " << z;
        EXPECT_NEAR(normal.dot(btVector3(hit->normal.x, hit->normal.y, hit->normal.z)), 1, 1e-3f);
    }
    btScalar height;
    btVector3 normal;
    EXPECT_FALSE(shape.Surface(btVector3(-centre.x() - 0.1f, 0, 0), height, normal));
    EXPECT_FALSE(shape.Surface(btVector3(0, 0, centre.z() + 0.1f), height, normal));
}

// Sweeps over a bumpy field find what a general convex sweep over the same triangles finds, for
// spheres and upright capsules moving every way: along the ground, down onto it, up from it.
TEST(TerrainShape, SweepsHitWhatAGeneralSweepHits)
{
    const int n = 12;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> bump(-0.6f, 0.6f), unit(-1, 1), across(1, 10), up(1.0f, 3.0f);
    std::vector<float> heights(size_t(n) * n);
    for (float& h : heights) h = bump(rng);
    const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
    TerrainShape field(n, n, heights.data(), *lo, *hi);
    field.setLocalScaling(btVector3(1, 1, 1));
    btCollisionObject ground;
    ground.setCollisionShape(&field);
    ground.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(3, 1, -2)));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    world.addCollisionObject(&ground);

    btSphereShape sphere(0.4f);
    btCapsuleShape capsule(0.4f, 1.0f);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        // Every way for both shapes, then straight down, then a capsule straight up from under
        // the ground (the triangles face both ways).
        const int kind = i % 4;
        const btConvexShape& shape = kind == 1 || kind == 3 ? static_cast<const btConvexShape&>(capsule) : sphere;
        const btVector3 over(across(rng) - 5.5f, up(rng) + *hi, across(rng) - 5.5f);
        const btVector3 random = btVector3(unit(rng), unit(rng) * 1.5f - 0.75f, unit(rng)) * 2;
        const btVector3 start =
            ground.getWorldTransform() * (kind == 3 ? btVector3(over.x(), *lo - over.y(), over.z()) : over);
        const btVector3 move = kind < 2 ? random : btVector3(0, kind == 3 ? 4.0f : -4.0f, 0);
        const btTransform from(btQuaternion::getIdentity(), start), to(btQuaternion::getIdentity(), start + move);
        btCollisionWorld::ClosestConvexResultCallback general(from.getOrigin(), to.getOrigin());
        world.convexSweepTest(&shape, from, to, general);
        btCollisionWorld::ClosestConvexResultCallback ours(from.getOrigin(), to.getOrigin());
        SweepTerrain(ground, shape, from, to, ours);
        SCOPED_TRACE("sweep " + std::to_string(i));
        ASSERT_EQ(ours.hasHit(), general.hasHit());
        if (!general.hasHit()) continue;
        ++hits;
        EXPECT_NEAR(ours.m_closestHitFraction * move.length(), general.m_closestHitFraction * move.length(), 2e-3f);
        EXPECT_LT(ours.m_hitPointWorld.distance(general.m_hitPointWorld), 0.025f);
        EXPECT_GT(ours.m_hitNormalWorld.dot(general.m_hitNormalWorld), 0.99f);
    }
    EXPECT_GT(hits, 200);  // the table really touched the ground
}

struct Landing {
    const char* name;
    Ground ground;
    ColliderShape body;
    Vec3 start;
    Quat rotation = QuatIdentity();
    bool groundFirst = true;  // the order the two are added in, which decides the pair's order
    float restHeight = 0;     // expected height of the body's centre above the ground once it rests
};

float Flat(float, float) { return 0; }
float Tilted(float x, float) { return x * std::tan(12 * kPi / 180); }
float Bowl(float x, float z) { return 0.05f * (x * x + z * z); }
// Flat but for a square metre of samples raised 0.3 m at the origin, narrower than the crate on it:
// only the samples can hold the crate up, its corners are all over the low ground.
float Plateau(float x, float z) { return std::abs(x) < 0.51f && std::abs(z) < 0.51f ? 0.3f : 0; }

class Landings : public ::testing::TestWithParam<Landing> {};

TEST_P(Landings, ComeToRestOnTheSurface)
{
    const Landing& c = GetParam();
    PhysicsWorld world;
    ColliderDesc field{.shape = Field(c.ground, Vec3(-10, 0, -10), 41, 0.5f)};
    ColliderId body;
    auto addBody = [&] {
        body = world.AddCollider(ColliderDesc{.shape = c.body}, c.start, c.rotation);
        world.AddBody(body, BodyDesc{.mass = 10});
    };
    if (c.groundFirst) world.AddCollider(field, Vec3(-10, 0, -10));
    addBody();
    if (!c.groundFirst) world.AddCollider(field, Vec3(-10, 0, -10));

    for (int i = 0; i < 500; ++i) world.Step(kDt);
    EXPECT_LT(glm::length(world.Velocity(body)), 0.02f);
    const Vec3 rest = world.Position(body);
    EXPECT_NEAR(rest.y - c.ground(rest.x, rest.z), c.restHeight, 0.02f) << "resting at " << rest.x << ", " << rest.z;
}

INSTANTIATE_TEST_SUITE_P(
    Ground, Landings,
    ::testing::Values(
        Landing{"BoxOnFlat", Flat, ColliderShape::Box(Vec3(0.6f)), Vec3(1, 2, 1), QuatIdentity(), true, 0.3f},
        Landing{"BoxOnFlatAddedFirst", Flat, ColliderShape::Box(Vec3(0.6f)), Vec3(1, 2, 1), QuatIdentity(), false,
                0.3f},
        Landing{"TurnedBoxOnFlat", Flat, ColliderShape::Box(Vec3(0.6f, 0.4f, 1.2f)), Vec3(0, 1, 0),
                glm::angleAxis(0.7f, Vec3(0, 1, 0)), true, 0.2f},
        Landing{"WideBoxOnAPlateau", Plateau, ColliderShape::Box(Vec3(3, 0.5f, 3)), Vec3(0, 1, 0), QuatIdentity(), true,
                0.25f},
        Landing{"BoxOnAGentleSlope", Tilted, ColliderShape::Box(Vec3(0.6f)), Vec3(0, 1.5f, 0), QuatIdentity(), true,
                0.3f / std::cos(12 * kPi / 180)},
        Landing{"SphereInABowl", Bowl, ColliderShape::Sphere(0.3f), Vec3(1, 2, -0.5f), QuatIdentity(), true, 0.3f},
        Landing{"SphereAddedFirst", Flat, ColliderShape::Sphere(0.3f), Vec3(0, 1, 0), QuatIdentity(), false, 0.3f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerrainContacts, ACrateSlidesDownASteepSlopeButNotAGentleOne)
{
    for (float degrees : {10.0f, 40.0f}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        const float slope = std::tan(degrees * kPi / 180);
        PhysicsWorld world;
        world.AddCollider(
            ColliderDesc{.shape = Field([=](float x, float) { return -x * slope; }, Vec3(-10, 0, -10), 41, 0.5f)},
            Vec3(-10, 0, -10));
        const Quat tilt = glm::angleAxis(-degrees * kPi / 180, Vec3(0, 0, 1));  // sat flat on the slope
        ColliderId crate = world.AddCollider(ColliderDesc{.shape = ColliderShape::Box(Vec3(1))},
                                             Vec3(0, 0.5f / std::cos(degrees * kPi / 180) + 0.01f, 0), tilt);
        world.AddBody(crate, BodyDesc{.mass = 10});
        for (int i = 0; i < 50; ++i) world.Step(kDt);
        if (degrees < 30) {
            EXPECT_NEAR(world.Position(crate).x, 0, 0.02f);
        } else {
            EXPECT_GT(world.Position(crate).x, 0.5f);  // downhill, and still on the surface
            const float x = world.Position(crate).x;
            EXPECT_NEAR(world.Position(crate).y, -x * slope + 0.5f / std::cos(degrees * kPi / 180), 0.02f);
            EXPECT_NEAR(std::abs(glm::dot(world.Rotation(crate), tilt)), 1, 1e-3f);  // slid, not tumbled
        }
    }
}

}  // namespace
