/*
 * Keeps one running time and the settings, and turns them into a fresh StreakField whenever one is
 * needed. The push to the renderer, the place of a single drop and the mesh built on the CPU all
 * start from that same description, so they agree. LateUpdate advances the time, and Sync creates
 * the renderer's streaks on the first push and updates them after that. Disabling only hides them
 * under the kept handle; destroying frees them.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSpace.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMostParticles = 100000;
// The time handed to the drawing comes round after this many seconds, so that a float still places
// every drop to the millimetre; the drops are then dealt anew, which rain hides.
constexpr double kTimeRound = 1024;
}  // namespace

void ParticleSystem::Describe(TypeInfo<ParticleSystem>& t)
{
    t.Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("boxSize", &ParticleSystem::boxSize)
        .Field("boxOffset", &ParticleSystem::boxOffset)
        .Field("speed", &ParticleSystem::speed)
        .Field("speedSpread", &ParticleSystem::speedSpread)
        .Field("wind", &ParticleSystem::wind)
        .Field("streakLength", &ParticleSystem::streakLength)
        .Field("streakWidth", &ParticleSystem::streakWidth)
        .Field("colour", &ParticleSystem::colour)
        .Field("seed", &ParticleSystem::seed);
}

Vec3 ParticleSystem::BoxCentre() const { return transform().Position() + boxOffset; }

int ParticleSystem::Count() const { return std::clamp(maxParticles, 0, kMostParticles); }

StreakField ParticleSystem::Field() const
{
    StreakField f;
    f.count = Count();
    // A zero or negative side from data becomes a centimetre, so the box never loses its volume.
    f.boxSize = glm::max(boxSize, Vec3(0.01f));
    f.centre = RenderSpace::Point(BoxCentre());
    // After 1030 seconds the field gets 6, while the sum itself goes on growing in double.
    f.time = float(std::fmod(time, kTimeRound));
    f.speed = speed;
    f.speedSpread = speedSpread;
    // The mirroring has no offset, so it serves directions too: a drift of 0.3 along z becomes
    // -0.3.
    f.wind = RenderSpace::Point(wind);
    f.length = streakLength;
    f.width = streakWidth;
    f.colour = colour;
    f.seed = seed;
    return f;
}

Vec3 ParticleSystem::Drop(int i) const { return RenderSpace::FromRenderer(Field().Drop(i)); }

MeshData ParticleSystem::Mesh() const
{
    const CameraComponent* eye = CameraComponent::main();
    // Without a main camera the streaks are turned towards the box's centre instead.
    return Field().Mesh(RenderSpace::Point(eye ? eye->transform().Position() : BoxCentre()));
}

void ParticleSystem::Step(float dt) { time += double(dt); }

void ParticleSystem::LateUpdate() { Step(Time::deltaTime); }

void ParticleSystem::Sync()
{
    Renderer& r = Graphics::renderer();
    StreakField f = Field();
    f.visible = IsActiveAndEnabled();
    f.layer = gameObject().layer;
    if (!id) id = r.CreateStreaks(f);  // a refusal is logged; tried again at the next push
    else r.SetStreaks(id, f);
}

void ParticleSystem::Release()
{
    if (id && Graphics::Installed()) Graphics::renderer().DestroyStreaks(id);
    // Cleared even when there is no renderer left to ask, so a second call does nothing.
    id = {};
}

void ParticleSystem::OnEnable() { Graphics::Add(this); }

void ParticleSystem::OnDisable()
{
    Graphics::Remove(this);
    if (!id || !Graphics::Installed()) return;
    Renderer& r = Graphics::renderer();
    // Changes only the visibility of what the renderer already holds; the handle stays, and the
    // next Sync reuses it.
    if (const StreakField* f = r.GetStreaks(id)) {
        StreakField hidden = *f;
        hidden.visible = false;
        r.SetStreaks(id, hidden);
    }
}

void ParticleSystem::OnDestroy() { Release(); }
