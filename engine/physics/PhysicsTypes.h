#pragma once
// Plain values passed to and from the physics server: shapes, descriptions, hits and events.

#include "engine/core/Math.h"

#include <cstdint>
#include <utility>
#include <vector>

// Handle of one collider (or character) in a PhysicsWorld; 0 is "none". Never reused by a world.
struct ColliderId {
    uint32_t value = 0;

    explicit operator bool() const { return value != 0; }
    bool operator==(const ColliderId&) const = default;
};

enum class ShapeType { Box, Sphere, Capsule, Mesh, Heightfield };

// The geometry of a collider, in world units (the caller applies the object's scale).
struct ColliderShape {
    ShapeType type = ShapeType::Box;
    Vec3 size{1, 1, 1};             // box: full edge lengths
    float radius = 0.5f;            // sphere, capsule
    float height = 2;               // capsule: full height along local Y, caps included
    std::vector<Vec3> vertices;     // mesh
    std::vector<uint32_t> indices;  // mesh: three per triangle
    int rows = 0;                   // heightfield: samples along local Z
    int cols = 0;                   // heightfield: samples along local X
    std::vector<float> heights;     // heightfield: rows * cols, row-major; sample (r, c) at (c, h, r) * cellSize
    float cellSize = 1;             // heightfield: distance between neighbouring samples

    static ColliderShape Box(Vec3 size)
    {
        ColliderShape s;
        s.type = ShapeType::Box;
        s.size = size;
        return s;
    }
    static ColliderShape Sphere(float radius)
    {
        ColliderShape s;
        s.type = ShapeType::Sphere;
        s.radius = radius;
        return s;
    }
    static ColliderShape Capsule(float radius, float height)
    {
        ColliderShape s;
        s.type = ShapeType::Capsule;
        s.radius = radius;
        s.height = height;
        return s;
    }
    static ColliderShape Mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices)
    {
        ColliderShape s;
        s.type = ShapeType::Mesh;
        s.vertices = std::move(vertices);
        s.indices = std::move(indices);
        return s;
    }
    static ColliderShape Heightfield(int rows, int cols, std::vector<float> heights, float cellSize)
    {
        ColliderShape s;
        s.type = ShapeType::Heightfield;
        s.rows = rows;
        s.cols = cols;
        s.heights = std::move(heights);
        s.cellSize = cellSize;
        return s;
    }
};

// Everything a collider is made from. Meshes and heightfields are placed with the pose's position
// as their local origin (for a heightfield: sample (0, 0) at height 0).
struct ColliderDesc {
    ColliderShape shape;
    Vec3 center{0, 0, 0};    // offset of the shape from the pose, in the pose's frame
    uint64_t userId = 0;     // handed back in hits and events; the glue finds its component by it
    int layer = 0;           // 0..31; casts always skip layer 2
    bool isTrigger = false;  // reports overlaps, blocks nothing
    bool enabled = true;
    float friction = 0.6f;
    float restitution = 0;
};

// What turns a collider into a moving body.
struct BodyDesc {
    float mass = 1;
    bool isKinematic = false;  // moved by MovePosition/MoveRotation, never by forces
    bool useGravity = true;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;
    float drag = 0;             // linear damping
    float angularDrag = 0.05f;  // angular damping
};

// A capsule moved by PhysicsWorld::Move rather than by the simulation. The pose is the object's
// position; the capsule stands upright around position + center.
struct CharacterDesc {
    float radius = 0.5f;
    float height = 2;  // full height, caps included
    Vec3 center{0, 0, 0};
    float slopeLimit = 45;           // degrees; steeper surfaces are walls
    float stepOffset = 0.3f;         // tallest step climbed without help
    float skinWidth = 0.08f;         // gap kept between the capsule and what it touches
    float minMoveDistance = 0.001f;  // shorter moves are skipped
    uint64_t userId = 0;
    int layer = 0;
    bool enabled = true;
};

// One wheel of a vehicle: where its suspension is fixed to the body and how it hangs.
struct WheelDesc {
    Vec3 connection{0, 0, 0};  // top of the suspension, in the body's pose frame
    float radius = 0.35f;
    float suspensionRest = 0.3f;  // length of the unloaded suspension
    bool steered = false;
};

// A rigid body carried on wheels that feel the ground by rays cast down from their suspension.
// Stiffness and damping are per kilogram of the body, so a heavier car keeps the same ride.
struct VehicleDesc {
    std::vector<WheelDesc> wheels;
    float suspensionStiffness = 30;   // newtons per metre of compression, per kilogram
    float dampingCompression = 2.5f;  // per kilogram, while the spring is squeezed
    float dampingRelaxation = 3.5f;   // and while it extends
    float maxSuspensionTravel = 0.25f;
    float maxSuspensionForce = 30000;  // newtons a wheel may push with
    float frictionSlip = 1.8f;         // grip: the tyre slides beyond this share of its load
    float rollInfluence = 0.1f;        // 0 corners flat, 1 leans as a real body would
    uint32_t groundMask = ~0u;         // layers the wheels stand on; triggers never
};

// How one wheel stands after the last step.
struct WheelState {
    Vec3 position{0, 0, 0};  // centre of the wheel, in the world
    float steering = 0;      // radians, positive to the right
    float spin = 0;          // radians rolled, positive forwards
    float suspension = 0;    // current length
    bool onGround = false;
    float skid = 0;  // 1 gripping, towards 0 sliding
};

// Bits returned by PhysicsWorld::Move: which sides of the capsule touched something.
enum CollisionFlags : uint32_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

// The first thing a ray or sphere cast met.
struct CastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};  // of the surface hit, facing the cast
    float distance = 0;    // along the cast's direction
    ColliderId collider;
    uint64_t userId = 0;
};

// One change of overlap between a trigger and another collider, reported after a step.
struct TriggerEvent {
    bool entered = true;  // false: left
    ColliderId trigger;   // always a trigger
    ColliderId other;     // may be a trigger too
    uint64_t triggerUser = 0;
    uint64_t otherUser = 0;
};

// A collider a character touched during one Move.
struct CharacterHit {
    ColliderId character;
    ColliderId collider;
    uint64_t characterUser = 0;
    uint64_t colliderUser = 0;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};         // of the surface touched, facing the capsule
    Vec3 moveDirection{0, 0, 0};  // unit direction the capsule was moving in when it touched
    float moveLength = 0;         // distance moved in this Move before the touch
};
