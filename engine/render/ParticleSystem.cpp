/*
 * Simulates falling drops in world space and turns them into camera-facing quads for the renderer.
 * LateUpdate moves the drops through Step; Sync rebuilds the quads with BuildMesh, uploads them
 * and pushes the entry. Fill sizes drops, speeds and mesh together, so it has to run before either
 * path, and both check for that. The quads are built relative to the box's centre, and the matrix
 * pushed in Sync adds that centre back.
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
// Caps the allocation in Fill; Step must clamp with the same bounds, or it would refill on every
// call.
constexpr int kMostParticles = 100000;
// Keeps a zero or negative box size from reaching the divisions in WrapInto and the fmod in Step.
constexpr float kSmallestBox = 0.01f;

// d moved into [-half, half) by whole box widths.
float WrapInto(float d, float size)
{
    // With size 30, d = 16 gives floor(31 / 30) = 1 and comes back as -14. A value already inside
    // is returned untouched, so it picks up no rounding.
    const float half = size * 0.5f;
    if (d >= -half && d < half) return d;
    return d - size * std::floor((d + half) / size);
}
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

Vec3 ParticleSystem::Drop(int i) const { return drops[std::size_t(i)]; }

float ParticleSystem::Uniform()
{
    // A xorshift step: a zero state would stay zero for good, which is why Fill seeds it with an
    // odd number.
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    // Keeps the top 24 bits, which a float holds exactly, so the result cannot round up to 1.
    return float((rng * 2685821657736338717ull) >> 40) / float(1 << 24);  // [0, 1)
}

void ParticleSystem::Fill()
{
    // Shifting and setting the low bit makes the seed odd (0 becomes 1, 1 becomes 3), and odd
    // times odd stays odd in 64 bits, so never zero.
    rng = (std::uint64_t(seed) << 1 | 1) * 0x9E3779B97F4A7C15ull;
    const int n = std::clamp(maxParticles, 0, kMostParticles);
    const Vec3 size = glm::max(boxSize, Vec3(kSmallestBox));
    const Vec3 centre = BoxCentre();
    drops.resize(std::size_t(n));
    speeds.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        drops[std::size_t(i)] = centre + Vec3(Uniform() - 0.5f, Uniform() - 0.5f, Uniform() - 0.5f) * size;
        // Speed 9 with a spread of 0.2 gives 7.2 up to 10.8.
        speeds[std::size_t(i)] = speed * (1 + speedSpread * (2 * Uniform() - 1));
    }
    // Colours and triangles stay; only the corners move from frame to frame.
    mesh = MeshData{};
    // Only sized here; BuildMesh writes exactly four corners per drop through a raw pointer.
    mesh.positions.resize(std::size_t(n) * 4);
    mesh.colours.reserve(std::size_t(n) * 4);
    mesh.indices.reserve(std::size_t(n) * 6);
    // Two lower corners, then two upper ones: the order must match corners in BuildMesh.
    const Color lower{1, 1, 1, 1}, upper{1, 1, 1, 0};
    for (std::uint32_t i = 0; i < std::uint32_t(n); ++i) {
        mesh.colours.insert(mesh.colours.end(), {lower, lower, upper, upper});
        const std::uint32_t v = i * 4;
        mesh.indices.insert(mesh.indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
    }
    filled = true;
}

void ParticleSystem::Step(float dt)
{
    // A changed maxParticles starts all drops anew; a changed seed or speed alone does not.
    if (!filled || int(drops.size()) != std::clamp(maxParticles, 0, kMostParticles)) Fill();
    const Vec3 size = glm::max(boxSize, Vec3(kSmallestBox));
    const Vec3 half = size * 0.5f;
    const Vec3 centre = BoxCentre();
    for (std::size_t i = 0; i < drops.size(); ++i) {
        Vec3& p = drops[i];
        p += Vec3(wind.x, wind.y - speeds[i], wind.z) * dt;
        Vec3 d = p - centre;
        // The overshoot is kept: in a box 16 high, d.y = -9 is 1 below the floor and re-enters at
        // 7.
        if (d.y < -half.y) {
            // Out through the bottom: in again at the top, somewhere new across the box.
            d.y = half.y - std::fmod(-half.y - d.y, size.y);
            d.x = (Uniform() - 0.5f) * size.x;
            d.z = (Uniform() - 0.5f) * size.z;
        } else if (d.y >= half.y) {
            // Reached when the box sinks below a drop or the wind lifts it; x and z are not drawn
            // anew.
            d.y = WrapInto(d.y, size.y);
        }
        // If the object moves 2 along x, a drop at -14 falls to -16 and wraps to 14 in a box 30
        // wide.
        d.x = WrapInto(d.x, size.x);
        d.z = WrapInto(d.z, size.z);
        p = centre + d;
    }
}

void ParticleSystem::BuildMesh(Vec3 eye)
{
    const Vec3 centre = BoxCentre();
    const float halfWidth = streakWidth * 0.5f;
    Vec3* out = mesh.positions.data();
    for (std::size_t i = 0; i < drops.size(); ++i) {
        const Vec3 p = drops[i];
        const Vec3 velocity(wind.x, wind.y - speeds[i], wind.z);
        const float speedNow = glm::length(velocity);
        // A drop that hardly moves has no direction to normalise, so it is drawn upright.
        const Vec3 along = speedNow > 1e-6f ? velocity / speedNow : Vec3(0, -1, 0);
        // Across the streak and the line of sight, so the quad shows its face to the eye.
        Vec3 across = glm::cross(along, p - eye);
        const float l = glm::length(across);
        // Looking straight along the streak makes the cross product vanish; the x axis stands in.
        across = l > 1e-6f ? across * (halfWidth / l) : Vec3(halfWidth, 0, 0);
        // The streak trails behind the drop, against its velocity.
        const Vec3 low = p - centre, high = low - along * streakLength;
        const Vec3 corners[4] = {low - across, low + across, high + across, high - across};
        for (const Vec3& c : corners) *out++ = RenderSpace::Point(c);
    }
}

void ParticleSystem::LateUpdate() { Step(Time::deltaTime); }

void ParticleSystem::Sync()
{
    // Covers a Sync that comes before the first Step.
    if (!filled) Fill();
    Renderer& r = Graphics::renderer();
    const CameraComponent* eye = CameraComponent::main();
    BuildMesh(eye ? eye->transform().Position() : BoxCentre());
    // No drops means nothing to draw, so the entry and the mesh are given up until drops exist
    // again.
    if (drops.empty()) {
        Release();
        return;
    }
    if (!meshId) meshId = r.CreateMesh(mesh);
    else r.UpdateMesh(meshId, mesh);
    if (!meshId) return;  // the renderer said why

    Material m;
    m.colour = colour;
    m.lit = false;
    m.alphaBlend = true;
    m.doubleSided = true;
    m.receiveShadows = false;
    // Must use the same centre that BuildMesh subtracted, or the streaks shift against the drops.
    entry.Push(meshId, m, RenderSpace::Matrix(glm::translate(Mat4(1), BoxCentre())), false, IsActiveAndEnabled(),
               gameObject().layer);
}

void ParticleSystem::Release()
{
    // The entry goes before the mesh it draws. Clearing the id makes a second call harmless and
    // lets a later Sync create a new mesh.
    entry.Release();
    if (meshId && Graphics::Installed()) Graphics::renderer().DestroyMesh(meshId);
    meshId = {};
}

void ParticleSystem::OnEnable() { Graphics::Add(this); }

void ParticleSystem::OnDisable()
{
    // The drops and the mesh stay, so enabling again carries on from where they were.
    Graphics::Remove(this);
    entry.Hide();
}

void ParticleSystem::OnDestroy() { Release(); }
