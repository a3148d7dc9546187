// One frame of a forest world as the game runs it at 50 Hz: the physics fixed step (a walking
// character with its ground probe, 300 trigger volumes, 50 loose bodies and 300 trunks on a
// heightfield) and one update of 20 navigation agents walking the same ground; and the same with a
// car driving round the hills on its four ray-cast wheels.

#include "bench/physics/ForestScene.h"
#include "engine/nav/NavBaker.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using forest::kDt;
using forest::Terrain;

constexpr int kTrunks = 300;
constexpr int kAgents = 20;

// The navigation mesh of the forest's middle: four tiles over [-62.5, 62.5], baked from the same
// ground and trunks, with the geometry reaching past the bounds as a piece's does.
NavTileSet BakeForest(const std::vector<forest::Trunk>& trunks)
{
    const float margin = 6, half = 62.5f;
    const int n = int(2 * (half + margin)) + 1;
    const Vec3 origin(-half - margin, 0, -half - margin);
    std::vector<float> heights;
    heights.reserve(size_t(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) heights.push_back(Terrain(origin.x + c, origin.z + r));
    NavGeometry g;
    g.AddHeightfield(origin, 1, n, n, heights);
    for (const forest::Trunk& t : trunks) g.AddCylinder(t.base + Vec3(0, t.height * 0.5f, 0), t.radius, t.height);
    NavTileSet tiles;
    std::string error;
    if (!NavBaker().Bake(g, {-half, -half, half, half}, tiles, error))
        std::fprintf(stderr, "bake failed: %s\n", error.c_str());
    return tiles;
}

struct World {
    forest::Forest physics;
    NavMesh mesh;
    std::unique_ptr<NavCrowd> crowd;
    std::vector<int> agents;
    std::mt19937 rng{11};
    int64_t frames = 0;

    explicit World(bool bodiesStayAwake) : physics(bodiesStayAwake, kTrunks)
    {
        mesh.AddTiles(BakeForest(physics.trunks));
        crowd = std::make_unique<NavCrowd>(mesh);
        for (int i = 0; i < kAgents; ++i) {
            const Vec3 start = Somewhere(Vec3(0), 50);
            agents.push_back(crowd->AddAgent(start, {.radius = 0.4f, .speed = 2.5f, .stoppingDistance = 1.0f}));
            crowd->SetDestination(agents.back(), Somewhere(start, 40));
        }
        for (int i = 0; i < 100; ++i) crowd->Update(kDt);
    }

    Vec3 Somewhere(Vec3 near, float range)
    {
        std::uniform_real_distribution<float> offset(-range, range);
        for (;;) {
            Vec3 p(std::clamp(near.x + offset(rng), -55.0f, 55.0f), 0, std::clamp(near.z + offset(rng), -55.0f, 55.0f));
            p.y = Terrain(p.x, p.z);
            if (mesh.SamplePosition(p, 3, NavAllAreas, &p)) return p;
        }
    }

    // Kept out of line so that an instruction count can be taken of frames alone
    // (valgrind --tool=callgrind --toggle-collect='*World::Frame*').
    [[gnu::noinline]] void Frame()
    {
        physics.Step();
        crowd->Update(kDt);
        for (ColliderId b : physics.bodies)  // the glue copies bodies back to their transforms
            benchmark::DoNotOptimize(physics.world.Position(b));
        if (++frames % 50 == 0)  // walkers that arrived pick somewhere new, once a second
            for (int id : agents)
                if (crowd->ReachedDestination(id) || !crowd->HasPath(id))
                    crowd->SetDestination(id, Somewhere(crowd->Position(id), 40));
    }
};

void BM_WorldFrame(benchmark::State& state)
{
    World world(state.range(0) != 0);
    for (auto _ : state) world.Frame();
    state.counters["triggerEvents"] = benchmark::Counter(double(world.physics.events));
}
BENCHMARK(BM_WorldFrame)->Arg(0)->Arg(1)->ArgName("bodiesAwake")->Unit(benchmark::kMicrosecond);

// A 1200 kg car as the game's template makes it, held on a ring of radius 36 round the middle (clear
// of the walker's ring and of the trunks) at about 40 km/h by steering at a point ahead on the ring.
struct Car {
    static constexpr float kRing = 36;
    PhysicsWorld& world;
    ColliderId body;

    explicit Car(PhysicsWorld& w) : world(w)
    {
        ColliderDesc d{.shape = ColliderShape::Box(Vec3(1.8f, 1.2f, 4.1f)), .center = Vec3(0, 1.0f, 0), .userId = 300};
        body = world.AddCollider(d, Vec3(kRing, Terrain(kRing, 0) + 0.3f, 0));
        world.AddBody(body, BodyDesc{.mass = 1200, .angularDrag = 0.3f});
        VehicleDesc v;
        for (Vec3 p :
             {Vec3(-0.8f, 0.58f, 1.3f), Vec3(0.8f, 0.58f, 1.3f), Vec3(-0.8f, 0.58f, -1.3f), Vec3(0.8f, 0.58f, -1.3f)})
            v.wheels.push_back(WheelDesc{p, 0.36f, 0.3f, p.z > 0});
        world.AddVehicle(body, v);
    }

    void Drive()
    {
        const Vec3 p = world.Position(body);
        const float a = std::atan2(p.z, p.x) + 0.25f;  // about 9 m ahead, anticlockwise
        const Vec3 aim(std::cos(a) * kRing, 0, std::sin(a) * kRing);
        const Vec3 local = glm::inverse(world.Rotation(body)) * (aim - p);
        const float steer = std::clamp(std::atan2(local.x, local.z), -0.5f, 0.5f);
        const float gas = world.ForwardSpeed(body) < 11 ? 1000.0f : 0.0f;
        for (int i = 0; i < 4; ++i) world.SetWheelInput(body, i, gas, 0, i < 2 ? steer : 0.0f);
    }
};

void BM_WorldFrameWithCar(benchmark::State& state)
{
    World world(false);
    Car car(world.physics.world);
    for (int i = 0; i < 500; ++i) {  // 10 s: up to speed
        car.Drive();
        world.Frame();
    }
    state.counters["warmKmh"] = world.physics.world.ForwardSpeed(car.body) * 3.6;
    state.counters["upright"] = (world.physics.world.Rotation(car.body) * Vec3(0, 1, 0)).y;
    for (auto _ : state) {
        car.Drive();
        world.Frame();
    }
    const Vec3 p = world.physics.world.Position(car.body);
    state.counters["speedKmh"] = world.physics.world.ForwardSpeed(car.body) * 3.6;
    state.counters["offRing"] = std::abs(std::hypot(p.x, p.z) - Car::kRing);
}
BENCHMARK(BM_WorldFrameWithCar)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
