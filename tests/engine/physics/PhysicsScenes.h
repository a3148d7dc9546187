#pragma once
// Small worlds the physics tests walk through, and a walker that moves a character the way the
// first-person controller does (stick to the ground while grounded, fall under gravity otherwise).

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

constexpr float kDt = 0.02f;

inline ColliderId AddBox(PhysicsWorld& world, Vec3 center, Vec3 size, uint64_t user = 0, bool trigger = false,
                         int layer = 0, Quat rotation = QuatIdentity())
{
    ColliderDesc d;
    d.shape = ColliderShape::Box(size);
    d.userId = user;
    d.isTrigger = trigger;
    d.layer = layer;
    return world.AddCollider(d, center, rotation);
}

// Floor whose top is at y = top, spanning x and z in [-50, 50].
inline ColliderId AddFloor(PhysicsWorld& world, float top = 0, uint64_t user = 1)
{
    return AddBox(world, Vec3(0, top - 0.5f, 0), Vec3(100, 1, 100), user);
}

inline CharacterDesc PlayerCapsule()
{
    CharacterDesc d;
    d.radius = 0.4f;
    d.height = 1.8f;
    d.slopeLimit = 45;
    d.stepOffset = 0.3f;
    d.skinWidth = 0.08f;
    d.minMoveDistance = 0.001f;
    d.userId = 100;
    return d;
}

// Where a PlayerCapsule stands on ground at height y.
inline Vec3 StandingAt(float x, float y, float z = 0)
{
    CharacterDesc d = PlayerCapsule();
    return Vec3(x, y + d.height * 0.5f + d.skinWidth, z);
}

// Ground for ramp walks: flat at y = 0 for x < 0, rising at `degrees` for x in [0, run], flat beyond.
inline float RampHeight(float x, float degrees, float run)
{
    return std::tan(glm::radians(degrees)) * std::clamp(x, 0.0f, run);
}

enum class RampKind { Boxes, Mesh, Heightfield };

inline void AddRamp(PhysicsWorld& world, RampKind kind, float degrees, float run)
{
    float top = RampHeight(run, degrees, run);
    switch (kind) {
    case RampKind::Boxes: {
        AddBox(world, Vec3(-25, -0.5f, 0), Vec3(50, 1, 20));
        AddBox(world, Vec3(run + 25, top - 0.5f, 0), Vec3(50, 1, 20));
        float a = glm::radians(degrees);
        float length = run / std::cos(a);
        Vec3 normal(-std::sin(a), std::cos(a), 0);
        Vec3 topCentre(run * 0.5f, top * 0.5f, 0);
        AddBox(world, topCentre - normal * 0.5f, Vec3(length, 1, 20), 0, false, 0, QuatEuler(0, 0, degrees));
        break;
    }
    case RampKind::Mesh: {
        std::vector<Vec3> v;
        std::vector<uint32_t> idx;
        const float xs[] = {-50, 0, run, run + 50};
        for (float x : xs) {
            v.push_back(Vec3(x, RampHeight(x, degrees, run), -10));
            v.push_back(Vec3(x, RampHeight(x, degrees, run), 10));
        }
        for (uint32_t i = 0; i < 3; ++i) {
            uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
            idx.insert(idx.end(), {a, b, c, c, b, d});
        }
        ColliderDesc desc;
        desc.shape = ColliderShape::Mesh(v, idx);
        world.AddCollider(desc, Vec3(0));
        break;
    }
    case RampKind::Heightfield: {
        const float cell = 0.25f, x0 = -10;
        int cols = int((run + 20) / cell) + 1, rows = 81;
        std::vector<float> h(size_t(rows) * cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) h[size_t(r) * cols + c] = RampHeight(x0 + c * cell, degrees, run);
        ColliderDesc desc;
        desc.shape = ColliderShape::Heightfield(rows, cols, h, cell);
        world.AddCollider(desc, Vec3(x0, 0, -10));
        break;
    }
    }
}

// Moves a character like the first-person controller: horizontal speed from the request, a
// downward stick-to-ground speed while grounded, gravity (times 2) while airborne.
struct Walker {
    PhysicsWorld& world;
    ColliderId id;
    float stickToGround = 10;
    float verticalSpeed = 0;
    bool wasGrounded = false;

    uint32_t Step(Vec3 horizontalVelocity)
    {
        bool grounded = world.IsGrounded(id);
        if (grounded) verticalSpeed = -stickToGround;
        else if (wasGrounded) verticalSpeed = 0;  // a fall starts from rest
        else verticalSpeed += world.Gravity().y * 2 * kDt;
        wasGrounded = grounded;
        Vec3 move = Vec3(horizontalVelocity.x, verticalSpeed, horizontalVelocity.z) * kDt;
        uint32_t flags = world.Move(id, move, kDt);
        world.Step(kDt);
        return flags;
    }
};
