// Cost of drawing labels: a fresh layout and draw, a cache hit, and best fit into a box.
#include "engine/ui/text/TextRasterizer.h"

#include <benchmark/benchmark.h>

namespace {
// Cyrillic, Chinese and Latin in one string, so a draw has to cope with three scripts.
const char* label = "Грибной лес: 蘑菇森林很深 — the mushroom forest is deep";

std::unique_ptr<TextRasterizer> Real(benchmark::State& state)
{
    auto text = TextRasterizer::Create(true);
    // After SkipWithError the caller's timed loop runs no iterations, but the rasterizer is still
    // returned for the calls around it.
    if (!text->DrawsGlyphs()) state.SkipWithError("fonts are not installed");
    return text;
}

void DrawUncached(benchmark::State& state)
{
    auto text = Real(state);
    TextStyle style{.size = static_cast<int>(state.range(0)), .maxWidth = 400};
    for (auto _ : state) {
        // Without this, passes after the first could be served from the cache; the clearing itself
        // is timed too.
        text->ClearCache();
        benchmark::DoNotOptimize(text->Rasterize(label, style));
    }
}
BENCHMARK(DrawUncached)->Arg(16)->Arg(32)->Arg(64);

void DrawCached(benchmark::State& state)
{
    auto text = Real(state);
    TextStyle style{.size = 32, .maxWidth = 400};
    // Fills the cache, so that the timed calls are hits from the first.
    text->Rasterize(label, style);
    for (auto _ : state) benchmark::DoNotOptimize(text->Rasterize(label, style));
}
BENCHMARK(DrawCached);

void BestFit(benchmark::State& state)
{
    auto text = Real(state);
    TextStyle style{.size = 64, .maxWidth = 300, .bestFit = true, .maxHeight = 80, .minSize = 8};
    for (auto _ : state) benchmark::DoNotOptimize(text->Measure(label, style));
}
BENCHMARK(BestFit);

void NullLayout(benchmark::State& state)
{
    // Real is not used here, since it skips the benchmark when glyphs can't be drawn.
    auto text = TextRasterizer::Create(false);
    TextStyle style{.size = 32, .maxWidth = 400};
    for (auto _ : state) benchmark::DoNotOptimize(text->Measure(label, style));
}
BENCHMARK(NullLayout);
}  // namespace

BENCHMARK_MAIN();
