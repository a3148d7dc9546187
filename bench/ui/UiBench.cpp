// CPU cost of a frame of the UI (layout, hit tests, draw list) with 300 elements, and of 200
// tweens stepping.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

namespace {

// Times the UI and the tweens apart and then together, by calling their systems directly instead
// of running whole engine frames. A World is built ahead of the timed loop, its two flags choosing
// the HUD, the tweens or both, so set-up stays out of the figures. The loop then repeats the same
// work on the same objects. World's destructor shuts the engine down when the benchmark function
// returns.
GameObject* Element(GameObject* parent, Vec2 at, Vec2 size)
{
    GameObject* go = GameObject::Create("e");
    go->transform().SetParent(&parent->transform(), false);
    go->AddComponent<RectTransform>()->Place(Vec2(0), at, size);
    return go;
}

// 20 panels, each with a backdrop group and 14 children: images, buttons and labels (300 in all).
void BuildHud()
{
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    for (int p = 0; p < 20; ++p) {
        // Five columns by four rows: p = 7 is column 2, row 1, so it sits at (760, 270). The steps
        // of 380 and 270 leave 20 units between panels.
        GameObject* panel = Element(canvas, Vec2(float(p % 5) * 380, float(p / 5) * 270), Vec2(360, 250));
        panel->AddComponent<UiImage>();
        panel->AddComponent<CanvasGroup>()->alpha = 0.9f;
        for (int i = 0; i < 14; ++i) {
            GameObject* e = Element(panel, Vec2(float(i % 7) * 50, float(i / 7) * 120), Vec2(45, 110));
            // Per panel this gives 4 labels, 5 plain images and 5 images with a button; with the
            // panel itself that is 15 elements, times 20 panels.
            if (i % 3 == 2) {
                Label* l = e->AddComponent<Label>();
                l->text = "Label " + std::to_string(i);
                l->fontSize = 24;
            } else {
                e->AddComponent<UiImage>();
                if (i % 3 == 1) e->AddComponent<Button>();
            }
        }
    }
}

void BuildTweens()
{
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::Create("t");
        // Fifty tweens of each kind, each on an object of its own.
        switch (i % 4) {
        case 0: Tweens::ScaleLocal(go->transform(), Vec3(0.85f), 0.75f).SetLoops(-1, LoopType::PingPong); break;
        case 1: Tweens::RotateBy(go->transform(), Vec3(0, 1, 0), 360, 2).SetLoops(0); break;
        case 2:
            Tweens::MoveLocalAxis(go->transform(), 1, 1, 1).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::PingPong);
            break;
        default:
            // The callback is empty, so this kind costs only the stepping itself.
            Tweens::Value(
                0, 1, 5, [](float) {}, go)
                .SetLoops(0);
            break;
        }
    }
}

struct World {
    World(bool hud, bool tweens)
    {
        Log::SetStderr(false);
        // The engine and both systems must be up before the builders create objects and tweens.
        Engine::Init();
        UiSystem::Install();
        Tweens::Install();
        if (hud) BuildHud();
        if (tweens) BuildTweens();
    }
    ~World() { Engine::Shutdown(); }
};

void UiFrame()
{
    const auto& quads = UiSystem::BuildDrawList();
    // Nothing else reads the results, so this keeps the compiler from dropping the work.
    benchmark::DoNotOptimize(quads.data());
    for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(UiSystem::HitHandler(Vec2(100.0f + 400 * i, 300)));
}

void BM_UiLayoutHitsDrawList300(benchmark::State& state)
{
    World w(true, false);
    for (auto _ : state) UiFrame();
}
BENCHMARK(BM_UiLayoutHitsDrawList300)->Unit(benchmark::kMicrosecond);

void BM_Tweens200(benchmark::State& state)
{
    World w(false, true);
    for (auto _ : state) Tweens::Step(0.016f, 0.016f);
}
BENCHMARK(BM_Tweens200)->Unit(benchmark::kMicrosecond);

void BM_UiAndTweensFrame(benchmark::State& state)
{
    World w(true, true);
    for (auto _ : state) {
        // The tweens drive their own "t" objects, not HUD elements, so the layout's input stays
        // the same.
        Tweens::Step(0.016f, 0.016f);
        UiFrame();
    }
}
BENCHMARK(BM_UiAndTweensFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
