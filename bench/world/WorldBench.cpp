// The world as the game runs it, headless: start-up to the main menu over its backdrop, loading
// "WorldFull" to its first playable frame, the cost of a frame while the player walks or drives,
// and the mushrooms' own per-fill and per-frame work.
#include "app/Platform.h"
#include "engine/ads/AdSettings.h"
#include "engine/controls/Controls.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/data/TerrainData.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/ObjectPool.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/Graphics.h"
#include "engine/vehicle/CarController.h"
#include "game/creatures/AISpawner.h"
#include "game/creatures/AggressiveAI.h"
#include "game/creatures/CombatAI.h"
#include "game/environment/AutoGraphics.h"
#include "game/environment/WeatherManager.h"
#include "game/flow/SceneStreamer.h"
#include "game/hud/GuiManager.h"
#include "game/menus/WorldMap.h"
#include "game/mushrooms/FpsMushroomController.h"
#include "game/mushrooms/Mushroom.h"
#include "game/mushrooms/MushroomSpawner.h"
#include "game/mushrooms/SpawnManager.h"
#include "game/player/FpsHealth.h"
#include "game/saved/GameSaver.h"
#include "game/vehicle/EnterExitCar.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct World {
    Platform platform;
    bool Start()
    {
        Log::SetStderr(false);
        Resources::SetRoots({MF_GENERATED_ASSETS, MF_SOURCE_ASSETS});
        std::string error;
        if (!platform.Open(true, error)) return false;
        Engine::Init();
        SceneManager::Install();
        platform.InstallServices(AdSettings{});
        return true;
    }
    // Loads the world as Play does; returns the wall time to the first frame after activation, the
    // longest frame on the way and the longest main-thread loading slice.
    // Paced: frames start every 1/60 s, as on a display, instead of back to back.
    bool Load(double& toFirstFrame, double& worstFrame, double& worstSlice, bool paced = false)
    {
        auto start = Clock::now();
        auto op = SceneManager::LoadSceneAsync("WorldFull");
        worstFrame = worstSlice = worstSliceCpu = 0;
        auto next = Clock::now();
        // Frames back to back take microseconds while the workers parse and make the sounds, so the
        // wait is bounded in time, not in frames.
        for (; !op->isDone && Clock::now() - start < std::chrono::seconds(60);) {
            auto f = Clock::now();
            Engine::Frame(1.0 / 60);
            worstFrame = std::max(worstFrame, Ms(Clock::now() - f));
            worstSlice = std::max(worstSlice, SceneManager::lastSliceMs);
            worstSliceCpu = std::max(worstSliceCpu, SceneManager::lastSliceCpuMs);
            if (!paced) continue;
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        if (!op->isDone || !op->error.empty()) return false;
        auto f = Clock::now();
        Engine::Frame(1.0 / 60);
        worstFrame = std::max(worstFrame, Ms(Clock::now() - f));
        toFirstFrame = Ms(Clock::now() - start);
        return true;
    }
    double worstSliceCpu = 0;  // of the last Load, in the main thread's own processor time

    ~World()
    {
        Engine::Shutdown();
        platform.Close();
    }
};

// Starts a world (untimed) and loads WorldFull in it; false once the state has been told why not.
bool StartAndLoad(benchmark::State& state, World& w, double& first, double& worst, double& slice, bool paced)
{
    state.PauseTiming();
    if (!w.Start()) {
        state.SkipWithError("no headless platform");
        return false;
    }
    Prefs::DeleteAll();
    state.ResumeTiming();
    if (!w.Load(first, worst, slice, paced)) {
        state.SkipWithError("WorldFull did not load");
        return false;
    }
    return true;
}

// A world with WorldFull loaded and a fresh store, for the benchmarks that time what comes after;
// false once the state has been told why not.
bool Loaded(benchmark::State& state, World& w)
{
    double first = 0, worst = 0, slice = 0;
    if (w.Start() && (Prefs::DeleteAll(), w.Load(first, worst, slice))) return true;
    state.SkipWithError("WorldFull did not load");
    return false;
}

void BM_LoadWorldFullToFirstFrame(benchmark::State& state)
{
    double first = 0, worst = 0, worstAfter = 0, worstSlice = 0;
    double worstOfAll = 0, worstSliceOfAll = 0, worstAfterOfAll = 0, worstCpuOfAll = 0;
    for (auto _ : state) {
        World w;
        if (!StartAndLoad(state, w, first, worst, worstSlice, false)) return;
        state.PauseTiming();
        // the frames after the first: streaming and spawning may still be settling
        worstAfter = 0;
        for (int i = 0; i < 120; ++i) {
            auto f = Clock::now();
            Engine::Frame(1.0 / 60);
            worstAfter = std::max(worstAfter, Ms(Clock::now() - f));
        }
        worstOfAll = std::max(worstOfAll, worst);
        worstSliceOfAll = std::max(worstSliceOfAll, worstSlice);
        worstCpuOfAll = std::max(worstCpuOfAll, w.worstSliceCpu);
        worstAfterOfAll = std::max(worstAfterOfAll, worstAfter);
        state.ResumeTiming();
    }
    // The last run's time to its first frame; the worst frames and slice over every run.
    state.counters["to_first_frame_ms"] = first;
    state.counters["worst_frame_loading_ms"] = worstOfAll;
    state.counters["worst_slice_ms"] = worstSliceOfAll;
    state.counters["worst_slice_cpu_ms"] = worstCpuOfAll;
    state.counters["worst_frame_after_ms"] = worstAfterOfAll;
}
BENCHMARK(BM_LoadWorldFullToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same load at 60 frames a second: the longest frame and main-thread loading slice on the way.
void BM_LoadWorldFullAt60(benchmark::State& state)
{
    double first = 0, worst = 0, slice = 0, worstOfAll = 0, worstSliceOfAll = 0, worstCpuOfAll = 0;
    for (auto _ : state) {
        World w;
        if (!StartAndLoad(state, w, first, worst, slice, true)) return;
        worstOfAll = std::max(worstOfAll, worst);
        worstSliceOfAll = std::max(worstSliceOfAll, slice);
        worstCpuOfAll = std::max(worstCpuOfAll, w.worstSliceCpu);
    }
    state.counters["worst_frame_loading_ms"] = worstOfAll;
    state.counters["worst_slice_ms"] = worstSliceOfAll;
    state.counters["worst_slice_cpu_ms"] = worstCpuOfAll;
}
BENCHMARK(BM_LoadWorldFullAt60)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FrameWhileWalking(benchmark::State& state)
{
    World w;
    if (!Loaded(state, w)) return;
    Controls::SetAxisOverride("Vertical", 1);
    Controls::SetAxisOverride("MouseX", 2);
    for (int i = 0; i < 60; ++i) Engine::Frame(1.0 / 60);
    for (auto _ : state) Engine::Frame(1.0 / 60);
    Controls::ClearAxisOverrides();
    state.counters["mushrooms_out"] = double(Engine::FindObjectsOfType<Mushroom>().size());
}
BENCHMARK(BM_FrameWhileWalking)->Unit(benchmark::kMicrosecond);

// A frame while the player walks a circle in the rain (the world's weather 3, as `--weather 3` forces
// it). Besides the whole frame: the main thread's time in the Render system alone (every component's
// state pushed to the renderer and the frame planned; the null renderer draws nothing), per frame
// and as a share of the frame.
void BM_FrameWalkingInRain(benchmark::State& state)
{
    WeatherManager::forcedWeather = 3;
    World w;
    const bool loaded = Loaded(state, w);
    WeatherManager::forcedWeather = -1;
    if (!loaded) return;
    // Stamps on both sides of the Render system: the UI's overlay is handed over just before it.
    Clock::time_point renderStart;
    double renderMs = 0;
    Engine::AddSystem(
        EnginePhase::Render, [&] { renderStart = Clock::now(); }, SystemOrder::UiOverlay);
    Engine::AddSystem(
        EnginePhase::Render, [&] { renderMs += Ms(Clock::now() - renderStart); }, SystemOrder::Drawing);
    Controls::SetAxisOverride("Vertical", 1);
    Controls::SetAxisOverride("MouseX", 2);
    for (int i = 0; i < 60; ++i) Engine::Frame(1.0 / 60);
    renderMs = 0;
    double frameMs = 0;
    std::vector<double> each;
    for (auto _ : state) {
        const auto f = Clock::now();
        Engine::Frame(1.0 / 60);
        each.push_back(Ms(Clock::now() - f));
        frameMs += each.back();
    }
    Controls::ClearAxisOverrides();
    const double frames = double(state.iterations());
    state.counters["render_ms"] = renderMs / frames;
    state.counters["render_pct"] = frameMs > 0 ? 100 * renderMs / frameMs : 0;
    // The slow frames: the 99th percentile against the mean (a once-a-second spike shows here).
    std::sort(each.begin(), each.end());
    const double p99 = each.empty() ? 0 : each[std::min(each.size() - 1, size_t(double(each.size()) * 0.99))];
    state.counters["p99_ms"] = p99;
    state.counters["p99_over_mean"] = frameMs > 0 ? p99 / (frameMs / frames) : 0;
    WeatherManager* weather = WorldContext::Get<WeatherManager>();
    GameObject* rain = weather ? weather->rainGo.Get() : nullptr;
    state.counters["raining"] = rain && rain->ActiveInHierarchy();
}
BENCHMARK(BM_FrameWalkingInRain)->Unit(benchmark::kMicrosecond);

// Sets a graphics preset as a phone that measured itself before has it (the measurement would pick
// one of its own three seconds in).
void SetPreset(int level)
{
    GameSaver::AutoGraphics = true;
    GameSaver::CShadows = level;
    AutoGraphics::SetGraphics(level, true);
}

// What the frames send the GPU, in every pass: triangles and draw calls on average and at the most.
struct GpuLoad {
    double triangles = 0, draws = 0, shadowDraws = 0, frames = 0, mostTriangles = 0, mostDraws = 0;
    void Add()
    {
        const FrameStats& s = Graphics::renderer().Stats();
        triangles += double(s.triangles);
        draws += s.drawCalls;
        shadowDraws += s.shadowDrawCalls;
        mostTriangles = std::max(mostTriangles, double(s.triangles));
        mostDraws = std::max(mostDraws, double(s.drawCalls));
        frames += 1;
    }
    void Report(benchmark::State& state) const
    {
        if (!(frames > 0)) return;
        state.counters["triangles"] = triangles / frames;
        state.counters["draw_calls"] = draws / frames;
        state.counters["shadow_draws"] = shadowDraws / frames;
        state.counters["triangles_max"] = mostTriangles;
        state.counters["draw_calls_max"] = mostDraws;
    }
};

// A frame while the car drives at its top speed along the road east of the first save point, through
// the forest, the player in it (hidden); back at the start of the stretch once past its end. The arg
// is the graphics preset, as a phone gets it (-1 the lowest, 3 the highest).
void BM_FrameWhileDriving(benchmark::State& state)
{
    World w;
    if (!Loaded(state, w)) return;
    SetPreset(int(state.range(0)));
    CarController* car = CarController::Current();
    GameObject* player = GameObject::FindWithTag("Player");
    if (!car || !player) {
        state.SkipWithError("no car or player");
        return;
    }
    // In as the player gets in, so that the chase camera's view is drawn and the walking one is not.
    if (auto* door = car->GetComponent<EnterExitCar>()) {
        door->player = player;
        door->GetIn();
    } else {
        player->SetActive(false);
        player->transform().SetParent(&car->transform(), false);
        player->transform().SetLocalPosition(Vec3(0));
    }
    car->controllerType = CarController::ControllerType::Script;
    car->canControl = true;
    car->StartEngine();
    car->scriptInput = DriverInput{1, 0, 0};
    const Vec3 start = car->transform().Position() + Vec3(40, 0, 0);
    auto* body = car->GetComponent<Rigidbody>();
    auto restart = [&] {
        car->transform().SetPositionAndRotation(start, QuatEuler(0, 90, 0));
        body->SetVelocity(Vec3(60 / 3.6f, 0, 0));
        body->SetAngularVelocity(Vec3(0));
    };
    restart();
    for (int i = 0; i < 60; ++i) Engine::Frame(1.0 / 60);
    double slowest = 0, fastest = 1e9;
    GpuLoad load;
    for (auto _ : state) {
        if (car->transform().Position().x > start.x + 90) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        Engine::Frame(1.0 / 60);
        slowest = std::max(slowest, double(car->Speed()));
        fastest = std::min(fastest, double(car->Speed()));
        load.Add();
    }
    state.counters["kmhLow"] = fastest;
    state.counters["kmhHigh"] = slowest;
    load.Report(state);
}
BENCHMARK(BM_FrameWhileDriving)->Arg(-1)->Arg(0)->Arg(3)->ArgName("preset")->Unit(benchmark::kMicrosecond);

// What driving the roads sends the GPU: the car carried at 60 km/h along the world's roads in the
// order the road file lists them (4 km of them; from one road's end to the next one's start in a
// jump), seen from the chase camera as the player sees it. The arg is the graphics preset as a phone
// gets it (-1 the lowest, 3 the highest); the time is a frame's.
void BM_DrivingTheRoads(benchmark::State& state)
{
    World w;
    if (!Loaded(state, w)) return;
    SetPreset(int(state.range(0)));
    CarController* car = CarController::Current();
    auto* door = car ? car->GetComponent<EnterExitCar>() : nullptr;
    std::string text, error;
    std::vector<Vec3> route;
    if (Resources::ReadText("data/roads.json", text, error)) {
        const Json roads = Json::parse(text, nullptr, false);
        if (roads.is_object() && roads.contains("roads"))
            for (const Json& road : roads["roads"]) {
                const Json& points = road["points"];
                for (std::size_t i = 0; i + 2 < points.size(); i += 3)
                    route.push_back(
                        Vec3(points[i].get<float>(), points[i + 1].get<float>(), points[i + 2].get<float>()));
            }
    }
    if (!door || route.size() < 2) {
        state.SkipWithError("no car to get into or no roads");
        return;
    }
    door->player = GameObject::FindWithTag("Player");
    door->GetIn();
    car->GetComponent<Rigidbody>()->isKinematic = true;
    for (int i = 0; i < 60; ++i) Engine::Frame(1.0 / 60);  // settled in the car
    const float step = 60 / 3.6f / 60, length = 4000;
    GpuLoad load;
    long frames = 0;
    for (auto _ : state) {
        std::size_t at = 0;
        float along = 0;  // metres from route[at] towards route[at + 1]
        for (float travelled = 0; travelled < length; travelled += step) {
            along += step;
            while (at + 1 < route.size() && along > glm::distance(route[at], route[at + 1])) {
                along -= glm::distance(route[at], route[at + 1]);
                ++at;
            }
            if (at + 1 >= route.size()) break;
            const Vec3 a = route[at], d = route[at + 1] - a;
            car->transform().SetPositionAndRotation(a + d * (along / std::max(glm::length(d), 1e-3f)) +
                                                        Vec3(0, 0.5f, 0),
                                                    QuatEuler(0, glm::degrees(std::atan2(d.x, d.z)), 0));
            Engine::Frame(1.0 / 60);
            load.Add();
            ++frames;
        }
    }
    load.Report(state);
    state.counters["frames"] = double(frames);
}
BENCHMARK(BM_DrivingTheRoads)->Arg(-1)->Arg(3)->ArgName("preset")->Unit(benchmark::kSecond)->Iterations(1);

// A frame while the player walks a circle with creatures round him: none (arg 0), or ten roaming
// ones (wolves and hares in turn, 12 to 30 m off) and one fighting creature (arg 1). The wolves bite
// for nothing here, so the game goes on. The difference between the two is the creatures' work.
void BM_FrameWithCreatures(benchmark::State& state)
{
    World w;
    if (!Loaded(state, w)) return;
    for (int i = 0; i < 90; ++i) Engine::Frame(1.0 / 60);  // the start pieces in, the spawner started
    AISpawner* spawner = WorldContext::Get<AISpawner>();
    GameObject* player = GameObject::FindWithTag("Player");
    if (!spawner || !player) {
        state.SkipWithError("no creature spawner or player");
        return;
    }
    spawner->StopSpawn();
    std::vector<CombatAI*> fighters = Engine::FindObjectsOfType<CombatAI>();
    for (size_t i = 1; i < fighters.size(); ++i) fighters[i]->gameObject().SetActive(false);
    if (state.range(0) == 0) {
        for (CombatAI* f : fighters) f->gameObject().SetActive(false);
    } else {
        GameObject* wolf = Resources::LoadTemplate("CreatureWolf");
        GameObject* hare = Resources::LoadTemplate("CreatureHare");
        if (!wolf || !hare || fighters.empty()) {
            state.SkipWithError("no creature templates or fighting creature");
            return;
        }
        const Vec3 at = player->transform().Position();
        for (int i = 0; i < 10; ++i) {
            const float a = float(i) * 0.63f, d = 12 + float(i % 4) * 6;
            Vec3 p = at + Vec3(std::sin(a) * d, 0, std::cos(a) * d);
            Navigation::SamplePosition(p, 10, 1, p);
            PoolHandle h = SpawnManager::Spawn(i % 2 ? *hare : *wolf, p);
            if (GameObject* c = h.object.Get())
                if (auto* bite = c->GetComponent<AggressiveAI>()) bite->aiDamage = 0;
        }
        fighters.front()->transform().SetPosition(at + Vec3(20, 0, 5));
    }
    Controls::SetAxisOverride("Vertical", 1);
    Controls::SetAxisOverride("MouseX", 2);
    for (int i = 0; i < 120; ++i) Engine::Frame(1.0 / 60);
    for (auto _ : state) Engine::Frame(1.0 / 60);
    Controls::ClearAxisOverrides();
    state.counters["roaming"] = double(Engine::FindObjectsOfType<AIController>().size());
    state.counters["fighting"] = double(Engine::FindObjectsOfType<CombatAI>().size());
    state.counters["health"] = WorldContext::Get<FpsHealth>() ? WorldContext::Get<FpsHealth>()->currentHealth : -1;
}
BENCHMARK(BM_FrameWithCreatures)->Arg(0)->Arg(1)->ArgName("creatures")->Unit(benchmark::kMicrosecond);

// The first mushroom spot of the loaded world, after its first check has filled it.
MushroomSpawner* FirstSpot(benchmark::State& state)
{
    for (int i = 0; i < 3; ++i) Engine::Frame(1.0 / 60);
    MushroomSpawner* spot = Engine::FindObjectOfType<MushroomSpawner>();
    if (!spot) state.SkipWithError("no mushroom spot");
    return spot;
}

// A spot filling its mushrooms from a pool its earlier fills left warm.
void BM_FillFromWarmPool(benchmark::State& state)
{
    World w;
    MushroomSpawner* spot = Loaded(state, w) ? FirstSpot(state) : nullptr;
    if (!spot) return;
    spot->DespawnMushroom();
    spot->SpawnMushroom();  // the pool holds a fill's worth now
    size_t placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        spot->DespawnMushroom();
        state.ResumeTiming();
        spot->SpawnMushroom();
        placed = spot->mushrooms.size();
    }
    state.counters["placed"] = double(placed);
}
BENCHMARK(BM_FillFromWarmPool)->Unit(benchmark::kMillisecond);

// Not a timing: how many mushrooms a walk of 100 m passes within 10 m of, on average over straight
// walks in every direction through the middle of the start pieces (where every spot whose square
// reaches is loaded), with the four start spots filled.
void BM_MushroomsAlongAWalk(benchmark::State& state)
{
    World w;
    if (!Loaded(state, w)) return;
    for (MushroomSpawner* spot : Engine::FindObjectsOfType<MushroomSpawner>()) spot->SpawnMushroom();
    std::vector<Vec2> at;
    for (Mushroom* m : Engine::FindObjectsOfType<Mushroom>()) {
        const Vec3 p = m->transform().Position();
        at.emplace_back(p.x, p.z);
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<float> in(860, 1140), turn(0, 6.2831853f);
    double passed = 0;
    const int walks = 2000;
    for (auto _ : state) {
        passed = 0;
        for (int i = 0; i < walks; ++i) {
            const Vec2 a(in(random), in(random));
            const float t = turn(random);
            const Vec2 b = a + 100.0f * Vec2(std::cos(t), std::sin(t));
            for (const Vec2& p : at) {
                const float u = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
                if (glm::distance(p, a + u * (b - a)) <= 10) ++passed;
            }
        }
    }
    state.counters["mushrooms_per_100m"] = passed / walks;
    state.counters["mushrooms_out"] = double(at.size());
}
BENCHMARK(BM_MushroomsAlongAWalk)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the HUD adds to a frame, its count pulsing all the while (a new total every 0.6 s, the
// pulse's length) and a bite from the side as often, so that the health display changes and the
// hit mark fades all the while too (a point each: the player lives through the run): blocks of frames with the HUD
// shown and hidden, taken in turn so that the rest of the frame's cost drifts alike in both; the figure is the
// difference per frame. The player stands still: a walk into a save point would pause the game behind the saving panel.
void BM_HudPerFrame(benchmark::State& state)
{
    World w;
    if (!Loaded(state, w)) return;
    GuiManager* gui = WorldContext::Get<GuiManager>();
    if (!gui) {
        state.SkipWithError("no HUD");
        return;
    }
    GameObject& hud = gui->gameObject();
    for (int i = 0; i < 60; ++i) Engine::Frame(1.0 / 60);
    int frame = 0, count = 0;
    double shown = 0, hidden = 0;
    long blocks = 0;
    for (auto _ : state) {
        for (bool on : {true, false}) {
            hud.SetActive(on);
            Engine::Frame(1.0 / 60);  // the change itself is not counted
            const auto start = Clock::now();
            for (int i = 0; i < 30; ++i) {
                if (on && frame % 36 == 0) gui->SetAddMushrooms(++count);
                if (on && frame % 36 == 18)
                    if (FpsHealth* health = WorldContext::Get<FpsHealth>())
                        health->GetDamage(1, health->transform().Position() + Vec3(3, 0, 1));
                if (on) ++frame;
                Engine::Frame(1.0 / 60);
            }
            (on ? shown : hidden) += Ms(Clock::now() - start) / 30;
        }
        ++blocks;
    }
    hud.SetActive(true);
    state.counters["hud_ms_per_frame"] = (shown - hidden) / double(blocks);
    state.counters["frame_ms"] = shown / double(blocks);
}
BENCHMARK(BM_HudPerFrame)->Unit(benchmark::kMillisecond)->Iterations(40);

// A spot's first fill, when the pool has no copies yet and makes every one.
void BM_FillCold(benchmark::State& state)
{
    World w;
    MushroomSpawner* spot = Loaded(state, w) ? FirstSpot(state) : nullptr;
    if (!spot) return;
    double nextFrame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        spot->DespawnMushroom();
        for (const PoolHandle& h : spot->mushrooms)
            if (h.object) Engine::Destroy(h.object.Get());
        ObjectPool::Clear();  // the next fill makes its own copies
        Engine::Frame(1.0 / 60);
        state.ResumeTiming();
        spot->SpawnMushroom();
        state.PauseTiming();
        const auto t0 = Clock::now();
        Engine::Frame(1.0 / 60);  // the copies' colliders enter the physics world
        nextFrame = std::max(nextFrame, Ms(Clock::now() - t0));
        state.ResumeTiming();
    }
    state.counters["worst_next_frame_ms"] = nextFrame;
}
BENCHMARK(BM_FillCold)->Unit(benchmark::kMillisecond);

// What the mushroom controller does each frame while the player stands in a volume.
void BM_ScreenTest(benchmark::State& state)
{
    World w;
    if (!Loaded(state, w)) return;
    Engine::Frame(1.0 / 60);
    FpsMushroomController* c = WorldContext::Get<FpsMushroomController>();
    CameraComponent* cam = CameraComponent::main();
    if (!c || !cam) {
        state.SkipWithError("no mushroom controller or camera");
        return;
    }
    const Vec3 p = cam->transform().Position() + cam->transform().Forward() * 2.0f;
    for (auto _ : state) benchmark::DoNotOptimize(c->Takeable(cam->WorldToScreenPoint(p)));
}
BENCHMARK(BM_ScreenTest)->Unit(benchmark::kNanosecond);

// Opening the map the first time in a freshly loaded world, as the HUD's map button does: from
// ShowMap() to the end of the first frame drawn with it (the map's ground and overlays are made then).
// Then closing it and opening it again.
void BM_OpenTheMap(benchmark::State& state)
{
    double reopen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        World w;
        if (!Loaded(state, w)) return;
        Engine::Frame(1.0 / 60);
        WorldMap* map = WorldContext::Get<WorldMap>();
        if (!map) {
            state.SkipWithError("no world map");
            return;
        }
        state.ResumeTiming();
        map->ShowMap();
        Engine::Frame(1.0 / 60);
        state.PauseTiming();
        map->HideMap();
        Engine::Frame(1.0 / 60);
        const auto again = Clock::now();
        map->ShowMap();
        Engine::Frame(1.0 / 60);
        reopen = std::max(reopen, Ms(Clock::now() - again));
        state.ResumeTiming();
    }
    state.counters["reopen_ms"] = reopen;
}
BENCHMARK(BM_OpenTheMap)->Unit(benchmark::kMillisecond)->Iterations(5);

// Streaming the whole world: the player carried in a straight line across it from the south-west
// corner to the north-east one over the ground, on foot at 5 m/s or in the car at its top speed
// (60 km/h: the car carried along with the player in it, as when driving), and back, for as long as
// asked. Counted besides the frames: every frame the piece under the player must be in (a hole
// otherwise), and the nearest piece not in gives the loaded radius round the player.
struct Crossing {
    double worstFrame = 0, worstSlice = 0, worstSliceCpu = 0;
    double nearestMissing = 1e9;  // metres from the player to the nearest piece square not in
    int holes = 0;                // frames with the piece underfoot not in
    int loads = 0;
    double loadMsSum = 0, loadMsMax = 0;  // from a piece's load request to its load done
    long rssAt2Min = 0, rssAtEnd = 0;     // resident kilobytes
};

long ResidentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The ground's height from the far layer's coarse squares, which are always there: the player is
// carried over the ground whether or not its piece is in.
float GroundHeight(float x, float z)
{
    static std::map<int, std::shared_ptr<TerrainData>> squares;
    const int px = std::clamp(int(x / 80), 0, 24), pz = std::clamp(int(z / 80), 0, 24);
    auto& t = squares[pz * 25 + px];
    if (!t) {
        std::string error;
        t = TerrainData::Load(std::string(MF_GENERATED_ASSETS) + "/terrain/far_" + std::to_string(px) + "_" +
                                  std::to_string(pz) + ".terrain",
                              error);
        if (!t) return 50;
    }
    return t->HeightAt(x, z);
}

bool PieceIn(SceneStreamer& streamer, int x, int z)
{
    const std::string name = "piece_" + std::to_string(x) + "_" + std::to_string(z);
    return streamer.IsLoaded(name) || GameObject::Find(name);
}

bool Cross(benchmark::State& state, float speed, bool inCar, double seconds, Crossing& out)
{
    GameObject* player = GameObject::FindWithTag("Player");
    CarController* car = CarController::Current();
    if (!player || (inCar && !car)) {
        state.SkipWithError("no player or car");
        return false;
    }
    for (int i = 0; i < 90; ++i) Engine::Frame(1.0 / 60);  // the start pieces in
    SceneStreamer& streamer = *SceneStreamer::instance();
    std::map<std::string, Clock::time_point> asked;
    streamer.onLoading.AddListener(
        [&](const std::string& name, std::shared_ptr<AsyncOperation>) { asked[name] = Clock::now(); });
    streamer.onLoaded.AddListener([&](const std::string& name) {
        auto it = asked.find(name);
        if (it == asked.end()) return;
        const double ms = Ms(Clock::now() - it->second);
        ++out.loads;
        out.loadMsSum += ms;
        out.loadMsMax = std::max(out.loadMsMax, ms);
        asked.erase(it);
    });
    Rigidbody* body = inCar ? car->GetComponent<Rigidbody>() : nullptr;
    if (inCar) {
        player->SetActive(false);
        body->isKinematic = true;
    }
    // Out from the first save point to the south-west corner, then corner to corner and back.
    const Vec2 start(954, 1000), from(120, 120), to(1880, 1880);
    const float lead = glm::distance(start, from), length = glm::distance(from, to);
    const double dt = 1.0 / 60;
    const long frames = long(seconds / dt);
    float travelled = 0;
    for (long i = 0; i < frames; ++i) {
        travelled += speed * float(dt);
        Vec2 at, heading;
        if (travelled < lead) {
            heading = (from - start) / lead;
            at = start + heading * travelled;
        } else {
            const float u = std::fmod(travelled - lead, 2 * length);
            heading = (to - from) / length * (u > length ? -1.f : 1.f);
            at = from + (to - from) * ((u > length ? 2 * length - u : u) / length);
        }
        const float y = GroundHeight(at.x, at.y);
        const Vec3 p(at.x, y + (inCar ? 0.5f : 1.0f), at.y);
        const Quat facing = QuatEuler(0, glm::degrees(std::atan2(heading.x, heading.y)), 0);
        if (inCar) car->transform().SetPositionAndRotation(p, facing);
        player->transform().SetPositionAndRotation(p + Vec3(0, 0.5f, 0), facing);

        const auto f = Clock::now();
        Engine::Frame(dt);
        out.worstFrame = std::max(out.worstFrame, Ms(Clock::now() - f));
        out.worstSlice = std::max(out.worstSlice, SceneManager::lastSliceMs);
        out.worstSliceCpu = std::max(out.worstSliceCpu, SceneManager::lastSliceCpuMs);

        const int px = int(at.x / 80), pz = int(at.y / 80);
        if (!PieceIn(streamer, px, pz)) ++out.holes;

        for (int z = pz - 2; z <= pz + 2; ++z)
            for (int x = px - 2; x <= px + 2; ++x) {
                if (x < 0 || z < 0 || x >= 25 || z >= 25 || PieceIn(streamer, x, z)) continue;
                const float dx = std::max({float(x) * 80 - at.x, 0.f, at.x - float(x + 1) * 80});
                const float dz = std::max({float(z) * 80 - at.y, 0.f, at.y - float(z + 1) * 80});
                out.nearestMissing = std::min(out.nearestMissing, double(std::hypot(dx, dz)));
            }
        if (i == long(120 / dt)) out.rssAt2Min = ResidentKb();
    }
    out.rssAtEnd = ResidentKb();
    return true;
}

void Report(benchmark::State& state, const Crossing& c)
{
    state.counters["worstFrameMs"] = c.worstFrame;
    state.counters["worstSliceMs"] = c.worstSlice;
    state.counters["worstSliceCpuMs"] = c.worstSliceCpu;
    state.counters["holes"] = c.holes;
    state.counters["loadedRadiusM"] = c.nearestMissing;
    state.counters["loads"] = c.loads;
    state.counters["loadMsMean"] = c.loads ? c.loadMsSum / c.loads : 0;
    state.counters["loadMsMax"] = c.loadMsMax;
    if (c.rssAt2Min) {
        state.counters["rss2MinMB"] = double(c.rssAt2Min) / 1024;
        state.counters["rssEndMB"] = double(c.rssAtEnd) / 1024;
        state.counters["rssGrowthPct"] = 100.0 * double(c.rssAtEnd - c.rssAt2Min) / double(c.rssAt2Min);
    }
}

// Corner to corner: on foot (arg 0, 5 m/s, 500 s) and in the car (arg 1, 60 km/h, 150 s).
void BM_StreamCornerToCorner(benchmark::State& state)
{
    const bool car = state.range(0) == 1;
    World w;
    if (!Loaded(state, w)) return;
    for (auto _ : state) {
        Crossing c;
        if (!Cross(state, car ? 60 / 3.6f : 5, car, car ? 150 : 500, c)) return;
        Report(state, c);
    }
}
BENCHMARK(BM_StreamCornerToCorner)->Arg(0)->Arg(1)->ArgName("car")->Unit(benchmark::kSecond)->Iterations(1);

// What a loaded piece holds in memory: forty pieces of the world's south-west loaded beside the
// world (nothing of theirs is near the player), the resident memory they add, per piece.
void BM_ResidentMemoryPerPiece(benchmark::State& state)
{
    World w;
    if (!Loaded(state, w)) return;
    for (int i = 0; i < 120; ++i) Engine::Frame(1.0 / 60);
    for (auto _ : state) {
        const long before = ResidentKb();
        int pieces = 0;
        for (int z = 0; z < 5; ++z)
            for (int x = 0; x < 8; ++x)
                pieces += SceneManager::LoadScene("piece_" + std::to_string(x) + "_" + std::to_string(z),
                                                  LoadSceneMode::Additive);
        for (int i = 0; i < 10; ++i) Engine::Frame(1.0 / 60);
        state.counters["pieces"] = pieces;
        state.counters["kbPerPiece"] = pieces ? double(ResidentKb() - before) / pieces : 0;
    }
}
BENCHMARK(BM_ResidentMemoryPerPiece)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole world's resident memory once it has loaded and played ten seconds (the music has begun):
// the process as the player meets it, with the level, its start pieces and the music playing.
void BM_ResidentMemoryOfTheWorld(benchmark::State& state)
{
    World w;
    if (!Loaded(state, w)) return;
    for (auto _ : state) {
        for (int i = 0; i < 600; ++i) Engine::Frame(1.0 / 60);
        state.counters["rssMB"] = double(ResidentKb()) / 1024;
    }
}
BENCHMARK(BM_ResidentMemoryOfTheWorld)->Unit(benchmark::kMillisecond)->Iterations(1);

// The resident memory of the process with the world loaded headless and the player walking in the
// rain for two seconds (the start pieces in, their meshes made and handed to the renderer).
void BM_ResidentMemoryInWorld(benchmark::State& state)
{
    WeatherManager::forcedWeather = 3;
    World w;
    const bool loaded = Loaded(state, w);
    WeatherManager::forcedWeather = -1;
    if (!loaded) return;
    Controls::SetAxisOverride("Vertical", 1);
    for (int i = 0; i < 120; ++i) Engine::Frame(1.0 / 60);
    Controls::ClearAxisOverrides();
    for (auto _ : state) state.counters["rssMB"] = double(ResidentKb()) / 1024;
}
BENCHMARK(BM_ResidentMemoryInWorld)->Unit(benchmark::kMillisecond)->Iterations(1);

// Twenty minutes of driving to and fro across the world: resident memory after 2 minutes and at the end.
void BM_StreamTwentyMinutesDriving(benchmark::State& state)
{
    World w;
    if (!Loaded(state, w)) return;
    for (auto _ : state) {
        Crossing c;
        if (!Cross(state, 60 / 3.6f, true, 20 * 60, c)) return;
        Report(state, c);
    }
}
BENCHMARK(BM_StreamTwentyMinutesDriving)->Unit(benchmark::kSecond)->Iterations(1);
// Start-up as a player meets it, at 60 frames a second: from the boot scene to the main menu's
// first drawn frame, and on to the first frame with its forest backdrop, with the longest frame
// on the way (the backdrop loads behind the menu, so none should stand out).
void BM_BootToMenuAndBackdrop(benchmark::State& state)
{
    double toMenu = 0, toBackdrop = 0, worst = 0, worstOfAll = 0;
    for (auto _ : state) {
        World w;
        state.PauseTiming();
        if (!w.Start()) {
            state.SkipWithError("no headless platform");
            return;
        }
        Prefs::DeleteAll();
        state.ResumeTiming();
        const auto start = Clock::now();
        if (!SceneManager::LoadScene("Boot")) {
            state.SkipWithError("Boot did not load");
            return;
        }
        toMenu = toBackdrop = worst = 0;
        auto next = Clock::now();
        for (int i = 0; i < 600 && toBackdrop == 0; ++i) {
            const auto f = Clock::now();
            Engine::Frame(1.0 / 60);
            worst = std::max(worst, Ms(Clock::now() - f));
            if (toMenu == 0 && SceneManager::IsLoaded("MainMenuScene")) toMenu = Ms(Clock::now() - start);
            if (SceneManager::IsLoaded("MenuForest")) toBackdrop = Ms(Clock::now() - start);
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        if (toBackdrop == 0) {
            state.SkipWithError("the menu's backdrop did not come");
            return;
        }
        worstOfAll = std::max(worstOfAll, worst);
    }
    state.counters["to_menu_ms"] = toMenu;
    state.counters["to_backdrop_ms"] = toBackdrop;
    state.counters["worst_frame_ms"] = worstOfAll;
}
BENCHMARK(BM_BootToMenuAndBackdrop)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

namespace {
// What one frame of the world draws at a preset (arg: the level) while the player walks a circle
// from the first save point: the most draw calls and triangles of any frame (the null renderer
// counts exactly what GL issues), and the textures' memory.
void BM_FrameDrawsAtPreset(benchmark::State& state)
{
    World w;
    if (!Loaded(state, w)) return;
    AutoGraphics::SetGraphics(int(state.range(0)), false);
    Controls::SetAxisOverride("Vertical", 1);
    Controls::SetAxisOverride("MouseX", 0.5f);
    for (int i = 0; i < 120; ++i) Engine::Frame(1.0 / 60);
    FrameStats most;
    for (auto _ : state) {
        Engine::Frame(1.0 / 60);
        const FrameStats& s = Graphics::renderer().Stats();
        most.drawCalls = std::max(most.drawCalls, s.drawCalls);
        most.triangles = std::max(most.triangles, s.triangles);
    }
    Controls::ClearAxisOverrides();
    state.counters["draw_calls_max"] = most.drawCalls;
    state.counters["triangles_max"] = double(most.triangles);
    state.counters["texture_mb"] = double(Graphics::renderer().TextureBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FrameDrawsAtPreset)
    ->Args({-1, 0})
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Iterations(120)
    ->Unit(benchmark::kMicrosecond);
}  // namespace
