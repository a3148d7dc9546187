/*
 * Builds a repeatable physics scene from fixed seeds and runs it for 1000 steps inside the
 * constructor, so callers start from a settled world. Each Step nudges the loose bodies, moves the
 * character, probes the ground under it, advances the world and adds up the trigger events, in
 * that order. The frame count sets both the walking direction and the moments of the nudges.
 * Members are open, so a caller can time one part alone or build other data from the same trunks.
 */
#pragma once
// The forest the physics and world benchmarks step: a walking character, 300 trigger volumes and
// 50 loose bodies on a 128 m heightfield, optionally with trunks standing in it.

#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <random>
#include <vector>

namespace forest {

constexpr float kDt = 0.02f;
constexpr int kSize = 128;  // heightfield samples per side
constexpr float kCell = 1.0f;

inline float Terrain(float x, float z)
{
    return 2.0f * std::sin(x * 0.11f) * std::cos(z * 0.07f) + 0.5f * std::sin(z * 0.31f);
}

struct Trunk {
    Vec3 base;
    float radius;
    float height;
};

struct Forest {
    PhysicsWorld world;
    ColliderId player;
    std::vector<ColliderId> bodies;
    std::vector<Trunk> trunks;
    float verticalSpeed = 0;
    int frame = 0;

    explicit Forest(bool bodiesStayAwake, int trunkCount = 0)
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> across(-50, 50);
        std::vector<float> h(size_t(kSize) * kSize);
        // 128 samples span 127 cells, so the ground runs from -63.5 to 63.5 on both axes.
        const float origin = -(kSize - 1) * kCell * 0.5f;
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c) h[size_t(r) * kSize + c] = Terrain(origin + c * kCell, origin + r * kCell);
        world.AddCollider(ColliderDesc{.shape = ColliderShape::Heightfield(kSize, kSize, h, kCell), .userId = 1},
                          Vec3(origin, 0, origin));

        for (int i = 0; i < 300; ++i) {
            float x = across(rng), z = across(rng);
            ColliderDesc zone{
                .shape = ColliderShape::Box(Vec3(2, 2, 2)), .userId = uint64_t(1000 + i), .isTrigger = true};
            world.AddCollider(zone, Vec3(x, Terrain(x, z) + 0.5f, z));
        }
        for (int i = 0; i < 50; ++i) {
            float x = across(rng) * 0.5f, z = across(rng) * 0.5f;
            ColliderDesc d{.shape = i % 2 ? ColliderShape::Box(Vec3(0.6f)) : ColliderShape::Sphere(0.3f),
                           .userId = uint64_t(2000 + i)};
            ColliderId id = world.AddCollider(d, Vec3(x, Terrain(x, z) + 1.0f + (i % 5), z));
            world.AddBody(id, BodyDesc{.mass = 5});
            bodies.push_back(id);
        }
        // Trunks stand anywhere but on the character's circle (radius 20 about the origin) and on a
        // car's ring (radius 36).
        std::mt19937 trunkRng(13);
        std::uniform_real_distribution<float> wide(-60, 60), thickness(0.2f, 0.5f);
        while (int(trunks.size()) < trunkCount) {
            float x = wide(trunkRng), z = wide(trunkRng), r = thickness(trunkRng);
            // Drops distances between 18 and 22 and between 32 and 40 from the origin: (15, 12)
            // lies at 19.2 and is drawn again, as the loop counts trunks and not tries.
            if (std::abs(std::hypot(x, z) - 20) < 2 || std::abs(std::hypot(x, z) - 36) < 4) continue;
            Trunk t{Vec3(x, Terrain(x, z) - 0.5f, z), r, 8};
            trunks.push_back(t);
            ColliderDesc d{.shape = ColliderShape::Capsule(r, t.height), .userId = uint64_t(5000 + trunks.size())};
            world.AddCollider(d, t.base + Vec3(0, t.height * 0.5f, 0));
        }
        CharacterDesc capsule{.radius = 0.4f, .height = 1.8f, .userId = 100};
        player = world.AddCharacter(capsule, Vec3(20, Terrain(20, 0) + 1.5f, 0));
        world.onControllerHit = [](const CharacterHit&) {};
        // Set before the warm-up, because Nudge reads it in every Step.
        stayAwake = bodiesStayAwake;
        for (int i = 0; i < 1000; ++i)  // 20 s: bodies land, and fall asleep unless kept awake
            Step();
    }

    void Step()
    {
        Nudge();
        // The heading turns by 0.2 rad/s at 4 m/s, which bends the walk into a circle of radius 4
        // / 0.2 = 20, where the character starts.
        float a = frame * kDt * 0.2f;
        // On the ground a steady 10 m/s downwards, 0.2 m a step, keeps the capsule pressed to
        // falling slopes; in the air doubled gravity adds 0.39 m/s a step.
        verticalSpeed = world.IsGrounded(player) ? -10 : verticalSpeed - 9.81f * 2 * kDt;
        Vec3 walk = Vec3(-std::sin(a), 0, std::cos(a)) * 4.0f;
        world.Move(player, Vec3(walk.x, verticalSpeed, walk.z) * kDt, kDt);
        world.SphereCast(world.Position(player), 0.4f, Vec3(0, -1, 0), 0.9f, ~0u, true);
        world.Step(kDt);
        events += world.TriggerEvents().size();
    }

    // A nudge back and forth every half second keeps every body simulated.
    void Nudge()
    {
        ++frame;
        if (!stayAwake || frame % 25 != 0) return;
        // Frame 25 pushes one way and frame 50 the other, so the impulses cancel in pairs.
        float side = (frame / 25) % 2 ? 1.0f : -1.0f;
        for (ColliderId b : bodies) world.AddImpulse(b, Vec3(side * 2, 0, side));
    }

    bool stayAwake = false;
    size_t events = 0;
};

}  // namespace forest
