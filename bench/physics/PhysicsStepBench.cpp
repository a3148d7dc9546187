// One fixed step of a forest-sized world: a walking character, 300 trigger volumes and 50 loose
// bodies on a heightfield.

#include "bench/physics/ForestScene.h"

#include <benchmark/benchmark.h>

namespace {

using forest::Forest;
using forest::kDt;

void BM_FixedStep(benchmark::State& state)
{
    // Building the scene runs its 1000 warm-up steps here, outside the timing.
    Forest forest(state.range(0) != 0);
    for (auto _ : state) forest.Step();
    state.counters["triggerEvents"] = benchmark::Counter(double(forest.events));
}
BENCHMARK(BM_FixedStep)->Arg(0)->Arg(1)->ArgName("bodiesAwake")->Unit(benchmark::kMicrosecond);

void BM_SimulationOnly(benchmark::State& state)
{
    Forest forest(state.range(0) != 0);
    for (auto _ : state) {
        // Forest::Step is bypassed, so Nudge has to be called here; without it the awake case
        // would let its bodies fall asleep.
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
        // Between 15 and 25 the last direction holds, so the character walks to and fro over 10 m,
        // about 125 moves of 0.08 m each way.
        dir = p.x > 25 ? -1.0f : (p.x < 15 ? 1.0f : dir);
        benchmark::DoNotOptimize(forest.world.Move(forest.player, Vec3(dir * 0.08f, -0.2f, 0), kDt));
    }
}
BENCHMARK(BM_CharacterMove)->Unit(benchmark::kMicrosecond);

void BM_GroundProbe(benchmark::State& state)
{
    Forest forest(false);
    // Read once: nothing moves in this loop, so every probe is the same cast.
    Vec3 p = forest.world.Position(forest.player);
    for (auto _ : state) benchmark::DoNotOptimize(forest.world.SphereCast(p, 0.4f, Vec3(0, -1, 0), 0.9f, ~0u, true));
}
BENCHMARK(BM_GroundProbe)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
