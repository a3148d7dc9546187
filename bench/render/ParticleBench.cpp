// The rain's cost on the CPU per frame: moving 3,000 drops round a walking player, laying out their
// streaks for the camera, and handing the mesh to the (null) renderer.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/ParticleSystem.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Drops = 3000;

ParticleSystem* Rain()
{
    Log::SetStderr(false);
    Engine::Init();
    RegisterRenderComponents();
    Graphics::Install(std::make_unique<NullRenderer>());
    GameObject* eye = GameObject::Create("Camera");
    eye->tag = "MainCamera";
    eye->AddComponent<CameraComponent>();
    GameObject* go = GameObject::Create("Rain");
    go->transform().SetParent(&eye->transform(), false);
    auto* p = go->AddComponent<ParticleSystem>();
    p->maxParticles = Drops;
    Engine::Frame(1.0 / 60);
    return p;
}

void Walk(ParticleSystem& p)
{
    Transform* player = p.transform().Parent();
    player->SetPosition(player->Position() + Vec3(0.02f, 0, 0.01f));
}

void BM_RainStep(benchmark::State& state)
{
    ParticleSystem* p = Rain();
    for (auto _ : state) {
        Walk(*p);
        p->Step(1.0f / 60);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Drops);
    Engine::Shutdown();
}
BENCHMARK(BM_RainStep)->Unit(benchmark::kMicrosecond);

// Step, streaks and the push to the renderer: everything the rain adds to a frame before drawing.
void BM_RainStepAndPush(benchmark::State& state)
{
    ParticleSystem* p = Rain();
    for (auto _ : state) {
        Walk(*p);
        p->Step(1.0f / 60);
        Graphics::Sync();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Drops);
    Engine::Shutdown();
}
BENCHMARK(BM_RainStepAndPush)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
