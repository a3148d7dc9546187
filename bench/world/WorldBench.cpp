// The world as the game runs it, headless: loading "WorldFull" to its first playable frame, and the
// cost of a frame while the player walks.
#include "app/Platform.h"
#include "engine/controls/Controls.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/prefs/Prefs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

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
        platform.InstallServices();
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
        for (int i = 0; i < 100000 && !op->isDone; ++i) {
            auto f = Clock::now();
            Engine::Frame(1.0 / 60);
            worstFrame = std::max(worstFrame, Ms(Clock::now() - f));
            worstSlice = std::max(worstSlice, SceneManager::lastSliceMs);
            worstSliceCpu = std::max(worstSliceCpu, SceneManager::lastSliceCpuMs);
            if (!paced) continue;
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        if (!op->error.empty()) return false;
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
    if (!w.Start()) {
        state.SkipWithError("no headless platform");
        return;
    }
    Prefs::DeleteAll();
    double first = 0, worst = 0, slice = 0;
    if (!w.Load(first, worst, slice)) {
        state.SkipWithError("WorldFull did not load");
        return;
    }
    Controls::SetAxisOverride("Vertical", 1);
    Controls::SetAxisOverride("MouseX", 2);
    for (int i = 0; i < 60; ++i) Engine::Frame(1.0 / 60);
    for (auto _ : state) Engine::Frame(1.0 / 60);
    Controls::ClearAxisOverrides();
}
BENCHMARK(BM_FrameWhileWalking)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
