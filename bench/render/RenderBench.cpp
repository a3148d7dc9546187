// Frame cost of a forest of 20,000 instanced trees with a 300-quad overlay at 1280x720.
// The GL cases draw under Mesa's llvmpipe (SDL_VIDEODRIVER=offscreen when there is no display);
// the null case measures only the backend-independent work: culling, sorting and counting.

#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Window.h"
#include "engine/render/demo/DemoForest.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int Trees = 20000;
constexpr int Quads = 300;

DemoForestOptions Forest()
{
    DemoForestOptions o;
    o.trees = Trees;
    o.size = 420;
    return o;
}

void Report(benchmark::State& state, const Renderer& r)
{
    const FrameStats& s = r.Stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["shadow_draws"] = s.shadowDrawCalls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["instances"] = static_cast<double>(s.instances);
    state.counters["quads"] = s.quads2D;
}

// The presets the game picks from the measured frame rate. Arg 0, the lowest: far clip 125 m, no
// anti-aliasing, no shadows, no grading. Arg 1, the high one on a phone: far clip 250 m, 2 samples,
// 2048 shadows, grading on. Fog ends just short of the far clip, so the cut-off is never seen.
void BM_ForestFrameGl(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions wo;
    wo.hidden = true;
    std::string error;
    auto window = Window::Open(wo, &error);
    if (!window) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    auto gl = GlRenderer::Create(*window, &error);
    if (!gl) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool high = state.range(0) == 1;
    QualitySettings q;
    q.antiAliasing = high ? 2 : 0;
    q.shadows = high ? ShadowQuality::Hard : ShadowQuality::None;
    q.shadowResolution = 2048;
    gl->SetQuality(q);
    gl->SetPostProcess({high, 1.05f, 1.1f, {1, 1, 1, 1}, 0.3f});
    DemoForest forest = DemoForest::Build(*gl, Forest());
    Camera view = *gl->GetCamera(forest.camera);
    view.farClip = high ? 250.0f : 125.0f;
    gl->SetCamera(forest.camera, view);
    Fog fog = gl->GetFog();
    fog.start = view.farClip * 0.15f;
    fog.end = view.farClip * 0.95f;
    gl->SetFog(fog);

    forest.DrawOverlay(*gl, Quads);
    gl->RenderFrame();  // uploads meshes and instances once
    glFinish();
    for (auto _ : state) {
        forest.DrawOverlay(*gl, Quads);
        gl->RenderFrame();
        glFinish();  // the frame is only done when llvmpipe has drawn it
    }
    Report(state, *gl);
    state.counters["trees"] = forest.treeCount;
}
BENCHMARK(BM_ForestFrameGl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_ForestFrameNull(benchmark::State& state)
{
    NullRenderer null;
    QualitySettings q;
    q.shadowResolution = 2048;
    null.SetQuality(q);
    DemoForest forest = DemoForest::Build(null, Forest());
    for (auto _ : state) {
        forest.DrawOverlay(null, Quads);
        null.RenderFrame();
    }
    Report(state, null);
}
BENCHMARK(BM_ForestFrameNull)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
