// One fixed step of a forest-sized world: a walking character, 300 trigger volumes and 50 loose
// bodies on a heightfield.

#include "engine/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr float kDt = 0.02f;
constexpr int kSize = 128;      // heightfield samples per side
constexpr float kCell = 1.0f;

float Terrain(float x, float z) { return 2.0f * std::sin(x * 0.11f) * std::cos(z * 0.07f) + 0.5f * std::sin(z * 0.31f); }

struct Forest {
    PhysicsWorld world;
    ColliderId player;
    std::vector<ColliderId> bodies;
    float verticalSpeed = 0;
    int frame = 0;

    explicit Forest(bool bodiesStayAwake)
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> across(-50, 50);
        std::vector<float> h(size_t(kSize) * kSize);
        const float origin = -(kSize - 1) * kCell * 0.5f;
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c)
                h[size_t(r) * kSize + c] = Terrain(origin + c * kCell, origin + r * kCell);
        world.AddCollider(ColliderDesc{.shape = ColliderShape::Heightfield(kSize, kSize, h, kCell), .userId = 1},
                          Vec3(origin, 0, origin));

        for (int i = 0; i < 300; ++i) {
            float x = across(rng), z = across(rng);
            ColliderDesc zone{.shape = ColliderShape::Box(Vec3(2, 2, 2)), .userId = uint64_t(1000 + i), .isTrigger = true};
            world.AddCollider(zone, Vec3(x, Terrain(x, z) + 0.5f, z));
        }
        for (int i = 0; i < 50; ++i) {
            float x = across(rng) * 0.5f, z = across(rng) * 0.5f;
            ColliderDesc d{.shape = i % 2 ? ColliderShape::Box(Vec3(0.6f)) : ColliderShape::Sphere(0.3f),
                           .userId = uint64_t(2000 + i)};
            ColliderId id = world.AddCollider(d, Vec3(x, Terrain(x, z) + 1.0f + (i % 5), z));
            world.AddBody(id, BodyDesc{.mass = 5});
            bodies.push_back(id);
        }
        CharacterDesc capsule{.radius = 0.4f, .height = 1.8f, .userId = 100};
        player = world.AddCharacter(capsule, Vec3(20, Terrain(20, 0) + 1.5f, 0));
        world.onControllerHit = [](const CharacterHit&) {};
        stayAwake = bodiesStayAwake;
        for (int i = 0; i < 1000; ++i)   // 20 s: bodies land, and fall asleep unless kept awake
            Step();
    }

    void Step()
    {
        Nudge();
        float a = frame * kDt * 0.2f;
        verticalSpeed = world.IsGrounded(player) ? -10 : verticalSpeed - 9.81f * 2 * kDt;
        Vec3 walk = Vec3(-std::sin(a), 0, std::cos(a)) * 4.0f;
        world.Move(player, Vec3(walk.x, verticalSpeed, walk.z) * kDt, kDt);
        world.SphereCast(world.Position(player), 0.4f, Vec3(0, -1, 0), 0.9f, ~0u, true);
        world.Step(kDt);
        events += world.TriggerEvents().size();
    }

    // A nudge back and forth every half second keeps every body simulated.
    void Nudge()
    {
        ++frame;
        if (!stayAwake || frame % 25 != 0)
            return;
        float side = (frame / 25) % 2 ? 1.0f : -1.0f;
        for (ColliderId b : bodies)
            world.AddImpulse(b, Vec3(side * 2, 0, side));
    }

    bool stayAwake = false;
    size_t events = 0;
};

void BM_FixedStep(benchmark::State& state)
{
    Forest forest(state.range(0) != 0);
    for (auto _ : state)
        forest.Step();
    state.counters["triggerEvents"] = benchmark::Counter(double(forest.events));
}
BENCHMARK(BM_FixedStep)->Arg(0)->Arg(1)->ArgName("bodiesAwake")->Unit(benchmark::kMicrosecond);

void BM_SimulationOnly(benchmark::State& state)
{
    Forest forest(state.range(0) != 0);
    for (auto _ : state) {
        forest.Nudge();
        forest.world.Step(kDt);
    }
}
BENCHMARK(BM_SimulationOnly)->Arg(0)->Arg(1)->ArgName("bodiesAwake")->Unit(benchmark::kMicrosecond);

void BM_CharacterMove(benchmark::State& state)
{
    Forest forest(false);
    float dir = 1;
    for (auto _ : state) {
        Vec3 p = forest.world.Position(forest.player);
        dir = p.x > 25 ? -1.0f : (p.x < 15 ? 1.0f : dir);
        benchmark::DoNotOptimize(forest.world.Move(forest.player, Vec3(dir * 0.08f, -0.2f, 0), kDt));
    }
}
BENCHMARK(BM_CharacterMove)->Unit(benchmark::kMicrosecond);

void BM_GroundProbe(benchmark::State& state)
{
    Forest forest(false);
    Vec3 p = forest.world.Position(forest.player);
    for (auto _ : state)
        benchmark::DoNotOptimize(forest.world.SphereCast(p, 0.4f, Vec3(0, -1, 0), 0.9f, ~0u, true));
}
BENCHMARK(BM_GroundProbe)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
