// The object model's hot paths: per-frame dispatch, instantiate, pooled spawn and scene loading.
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/pool/ObjectPool.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// Times four engine paths: frame dispatch, cloning a template, cycling a pool and loading a scene
// from JSON. Spinner is the small shared load, one multiply and add per Update, carried by the
// dispatch objects, the template's five objects and the trees in the generated scene. The first
// three start the engine once and loop inside it, while the scene run starts and stops it in each
// iteration and pumps frames until the asynchronous load reports done.
class Spinner : public Behaviour {
public:
    float angle = 0;
    float speed = 1;
    static void Describe(TypeInfo<Spinner>& t) { t.Field("speed", &Spinner::speed); }

protected:
    void Update() override { angle += speed * Time::deltaTime; }
};

GameObject* FiveObjectTemplate()
{
    auto* root = GameObject::Create("Crate");
    root->SetActive(false);
    root->AddComponent<Spinner>();
    for (int i = 0; i < 4; ++i) {
        auto* c = GameObject::Create("part");
        c->AddComponent<Spinner>();
        c->transform().SetParent(&root->transform(), false);
    }
    return root;
}

void BM_FrameDispatch10kBehaviours(benchmark::State& state)
{
    Log::SetStderr(false);
    Engine::Init();
    for (int i = 0; i < 10000; ++i) GameObject::Create("s")->AddComponent<Spinner>();
    // One untimed frame first, so that first-frame work on 10,000 new behaviours stays out of the
    // measured loop.
    Engine::Frame(0.016);
    for (auto _ : state) Engine::Frame(0.016);
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);  // items/s = behaviours dispatched per second
    Engine::Shutdown();
}
BENCHMARK(BM_FrameDispatch10kBehaviours)->Unit(benchmark::kMicrosecond);

void BM_Instantiate5ObjectTemplate100Times(benchmark::State& state)
{
    Engine::Init();
    GameObject* t = FiveObjectTemplate();
    std::vector<GameObject*> copies;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) copies.push_back(Instantiate(*t, Vec3(float(i), 0, 0), QuatIdentity()));
        state.PauseTiming();
        // Destroyed with the clock paused, so only instantiation is timed and no more than 100
        // copies accumulate.
        for (auto* c : copies) Engine::DestroyImmediate(c);
        copies.clear();
        state.ResumeTiming();
    }
    Engine::Shutdown();
}
BENCHMARK(BM_Instantiate5ObjectTemplate100Times)->Unit(benchmark::kMicrosecond);

void BM_PoolSpawnAndReturn100(benchmark::State& state)
{
    Engine::Init();
    ObjectPool::Clear();
    GameObject* t = FiveObjectTemplate();
    std::vector<PoolHandle> out;
    // All 100 handles are held before any is returned, so the pool ends up stocked for the timed
    // loop; returning each at once could let one object serve every spawn.
    for (int i = 0; i < 100; ++i) out.push_back(ObjectPool::Spawn(*t, Vec3(0), QuatIdentity()));
    for (auto& h : out) ObjectPool::Return(*h.object);
    for (auto _ : state) {
        out.clear();
        for (int i = 0; i < 100; ++i) out.push_back(ObjectPool::Spawn(*t, Vec3(float(i), 0, 0), QuatIdentity()));
        for (auto& h : out) ObjectPool::Return(*h.object);
    }
    ObjectPool::Clear();
    Engine::Shutdown();
}
BENCHMARK(BM_PoolSpawnAndReturn100)->Unit(benchmark::kMicrosecond);

void BM_Scene5000ObjectsParsedAndActivated(benchmark::State& state)
{
    auto dir = std::filesystem::temp_directory_path() / "mf-bench-assets";
    std::filesystem::create_directories(dir / "scenes");
    {
        // The inner scope closes the stream, which flushes the file before the load reads it.
        std::ofstream f(dir / "scenes" / "Big.json");
        f << R"({"objects": [)";
        // Lays the trees on a 100 by 50 grid: tree 4321 lands at x 21, z 43.
        for (int i = 0; i < 5000; ++i)
            f << (i ? "," : "") << R"({"name": "tree)" << i << R"(", "position": [)" << i % 100 << ", 0, " << i / 100
              << R"(], "components": [{"type": "Spinner", "fields": {"speed": 2}}]})";
        f << "]}";
    }
    Resources::SetRoots({dir.string()});
    double worstSlice = 0;
    for (auto _ : state) {
        // Init, registration and Install are timed along with the load; only Shutdown is excluded.
        Engine::Init();
        MF_REGISTER(Spinner);
        SceneManager::Install();
        auto op = SceneManager::LoadSceneAsync("Big");
        while (!op->isDone) {
            Engine::Frame(0.016);
            // Keeps the maximum across frames and iterations, so a single slow slice sets the
            // reported counter.
            worstSlice = std::max(worstSlice, SceneManager::lastSliceMs);
        }
        state.PauseTiming();
        Engine::Shutdown();
        state.ResumeTiming();
    }
    state.counters["worst_slice_ms"] = worstSlice;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Scene5000ObjectsParsedAndActivated)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
