// A game world's frame through the object model, as the game builds it: a 250 m heightfield of
// gentle hills under a TerrainCollider, a walker circling on a 60 m ring (a CharacterController
// moved every frame with gravity), 300 trigger boxes in a 20 x 15 grid, 50 loose 1 m crates (15 of
// them on the walker's ring) and 20 creatures that re-path over a navigation mesh baked from the
// ground every 0.1 s, each at its own offset, and walk their paths as character controllers. One
// fixed step of 1/60 s a frame; after 120 frames of warm-up, 3600 frames are timed one by one and
// their mean and 95th percentile reported. The lean world is the walker and the triggers alone.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/TerrainData.h"
#include "engine/nav/NavBaker.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr float kHalf = 125;  // the ground spans [-125, 125] on x and z
constexpr int kSamples = 251;
constexpr float kRing = 60;
constexpr float kWalkSpeed = 4;
constexpr float kCreatureSpeed = 2.5f;
constexpr float kRepath = 0.1f;
constexpr int kWarmUp = 120;
constexpr int kMeasured = 3600;

float Hills(float x, float z) { return 2.0f * std::sin(x * 0.05f) * std::cos(z * 0.04f) + 0.6f * std::sin(z * 0.13f); }

std::shared_ptr<TerrainData> MakeTerrain()
{
    auto t = std::make_shared<TerrainData>();
    t->name = "hills";
    t->rows = t->cols = kSamples;
    t->cellSize = 1;
    t->origin = Vec3(-kHalf, 0, -kHalf);
    t->heights.reserve(size_t(kSamples) * kSamples);
    for (int r = 0; r < kSamples; ++r)
        for (int c = 0; c < kSamples; ++c) t->heights.push_back(Hills(t->origin.x + float(c), t->origin.z + float(r)));
    return t;
}

// Baked once for every run: the bake is the level's, not the frame's.
const NavTileSet& Tiles(const TerrainData& t)
{
    static const NavTileSet tiles = [&] {
        NavGeometry g;
        g.AddHeightfield(t.origin, t.cellSize, t.rows, t.cols, t.heights);
        NavBakeSettings settings;
        settings.threads = 4;
        NavTileSet out;
        std::string error;
        if (!NavBaker(settings).Bake(g, {-kHalf, -kHalf, kHalf, kHalf}, out, error))
            std::fprintf(stderr, "bake failed: %s\n", error.c_str());
        return out;
    }();
    return tiles;
}

// Steers toward the point a little ahead on the ring, held to the ground as the player is.
class RingWalker : public Behaviour {
public:
    float fall = 0;

protected:
    void Update() override
    {
        auto* cc = GetComponent<CharacterController>();
        const float dt = Time::deltaTime;
        const Vec3 p = transform().Position();
        const float a = std::atan2(p.z, p.x) + kWalkSpeed * dt / kRing;
        Vec3 flat = Vec3(std::cos(a) * kRing, 0, std::sin(a) * kRing) - Vec3(p.x, 0, p.z);
        if (const float len = glm::length(flat); len > 1e-4f) flat *= kWalkSpeed * dt / len;
        fall = cc->isGrounded() ? -2.f : fall - 9.81f * dt;
        cc->Move(flat + Vec3(0, fall * dt, 0));
    }
};

// Asks the mesh for a way to its goal every 0.1 s, from its offset on, and walks the corners.
class Creature : public Behaviour {
public:
    const NavMesh* mesh = nullptr;
    std::mt19937 rng;
    Vec3 goal{0};
    float untilRepath = 0;
    float fall = 0;
    float walked = 0;  // metres along the ground, for the report
    std::vector<Vec3> corners;
    size_t next = 1;

    void PickGoal()
    {
        std::uniform_real_distribution<float> across(-100, 100);
        for (int tries = 0; tries < 20; ++tries) {
            Vec3 p(across(rng), 0, across(rng));
            p.y = Hills(p.x, p.z);
            if (mesh->SamplePosition(p, 3, NavAllAreas, &goal)) return;
        }
    }

protected:
    void Update() override
    {
        const float dt = Time::deltaTime;
        const Vec3 at = transform().Position();
        untilRepath -= dt;
        if (untilRepath <= 0) {
            untilRepath += kRepath;
            if (glm::length(Vec3(goal.x - at.x, 0, goal.z - at.z)) < 1.5f) PickGoal();
            if (mesh->FindPath(at - Vec3(0, 0.98f, 0), goal, NavAllAreas, corners) == NavPath::None) corners.clear();
            next = 1;
        }
        Vec3 flat(0);
        while (next < corners.size()) {
            flat = Vec3(corners[next].x - at.x, 0, corners[next].z - at.z);
            if (glm::length(flat) > 0.2f) break;
            ++next;
        }
        if (next < corners.size()) flat *= kCreatureSpeed * dt / glm::length(flat);
        else flat = Vec3(0);
        auto* cc = GetComponent<CharacterController>();
        fall = cc->isGrounded() ? -2.f : fall - 9.81f * dt;
        cc->Move(flat + Vec3(0, fall * dt, 0));
        const Vec3 now = transform().Position();
        walked += glm::length(Vec3(now.x - at.x, 0, now.z - at.z));
    }
};

CharacterController* AddCapsule(const std::string& name, Vec3 feet)
{
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(feet + Vec3(0, 0.9f + 0.1f, 0));
    auto* cc = go->AddComponent<CharacterController>();
    cc->radius = 0.4f;
    cc->height = 1.8f;
    return cc;
}

struct Workload {
    std::shared_ptr<TerrainData> terrain = MakeTerrain();
    std::unique_ptr<NavMesh> mesh;
    Ref<GameObject> walker;
    std::vector<Ref<Creature>> creatures;

    explicit Workload(bool full)
    {
        Log::SetStderr(false);
        Engine::Init();
        RegisterPhysicsComponents();
        Physics::Install();
        Time::fixedDeltaTime = 1.0f / 60;

        GameObject* ground = GameObject::Create("Ground");
        ground->AddComponent<TerrainCollider>()->terrainData = terrain;

        walker = &AddCapsule("Walker", Vec3(kRing, Hills(kRing, 0), 0))->gameObject();
        walker->AddComponent<RingWalker>();

        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 15; ++j) {
                const float x = -76 + 8 * float(i), z = -56 + 8 * float(j);
                GameObject* go = GameObject::Create("Trigger");
                go->transform().SetPosition(Vec3(x, Hills(x, z) + 1, z));
                auto* box = go->AddComponent<BoxCollider>();
                box->size = Vec3(2);
                box->isTrigger = true;
            }
        if (!full) return;

        std::mt19937 rng(7);
        std::uniform_real_distribution<float> across(-90, 90);
        for (int i = 0; i < 50; ++i) {
            Vec3 p;
            if (i < 15) {
                const float a = float(i) * 6.2831853f / 15 + 0.1f;
                p = Vec3(std::cos(a) * kRing, 0, std::sin(a) * kRing);
            } else {
                p = Vec3(across(rng), 0, across(rng));
            }
            p.y = Hills(p.x, p.z) + 0.6f;
            GameObject* go = GameObject::Create("Crate");
            go->transform().SetPosition(p);
            go->AddComponent<BoxCollider>();
            go->AddComponent<Rigidbody>()->mass = 10;
        }

        mesh = std::make_unique<NavMesh>();
        mesh->AddTiles(Tiles(*terrain));
        for (int i = 0; i < 20; ++i) {
            Vec3 p(across(rng), 0, across(rng));
            p.y = Hills(p.x, p.z);
            mesh->SamplePosition(p, 3, NavAllAreas, &p);
            CharacterController* cc = AddCapsule("Creature", p);
            auto* c = cc->gameObject().AddComponent<Creature>();
            c->mesh = mesh.get();
            c->rng.seed(uint32_t(100 + i));
            c->untilRepath = kRepath * float(i) / 20;
            c->PickGoal();
            creatures.push_back(c);
        }
    }
    ~Workload()
    {
        Engine::Shutdown();
        Time::fixedDeltaTime = Time::defaultFixedDeltaTime;
    }
};

void Run(benchmark::State& state, bool full)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> us;
    us.reserve(kMeasured);
    double offRing = 0, creatureSpeed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<Workload>(full);
        for (int i = 0; i < kWarmUp; ++i) Engine::Frame(1.0 / 60);
        us.clear();
        state.ResumeTiming();
        for (int i = 0; i < kMeasured; ++i) {
            const auto start = Clock::now();
            Engine::Frame(1.0 / 60);
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        state.PauseTiming();
        // The workload as defined: the walker on its ring, the creatures walking their paths.
        const Vec3 w = world->walker->transform().Position();
        offRing = std::abs(std::hypot(w.x, w.z) - kRing);
        float walked = 0;
        for (const Ref<Creature>& c : world->creatures) walked += c->walked;
        creatureSpeed =
            world->creatures.empty() ? 0 : walked / float(world->creatures.size()) / (float(kWarmUp + kMeasured) / 60);
        world.reset();
        state.ResumeTiming();
    }
    double sum = 0;
    for (double u : us) sum += u;
    std::sort(us.begin(), us.end());
    state.counters["mean_us"] = sum / double(us.size());
    state.counters["p95_us"] = us[size_t(double(us.size()) * 0.95)];
    state.counters["walkerOffRing"] = offRing;
    if (full) state.counters["creatureSpeed"] = creatureSpeed;
}

void BM_GameWorkload(benchmark::State& state) { Run(state, true); }
void BM_GameWorkloadLean(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_GameWorkload)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameWorkloadLean)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
