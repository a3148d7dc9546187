#pragma once
// Falling streaks (rain) the renderer draws from a handful of numbers. Every drop's place is a function
// of the time and of the box's centre, worked out per vertex on the GPU, so nothing is built or handed
// over per frame; Drop() and Mesh() work out the same on the CPU for queries and tests. Everything here
// is in renderer space.
//
// A drop falls at its own speed and drifts with the wind; leaving the box through the bottom it comes
// in again at the top somewhere new across the box, and one left behind at a side by a moving box comes
// back in on the far side, so the drops stay round the centre without being carried by it.

#include "engine/render/MeshData.h"
#include "engine/render/RenderTypes.h"

#include <cstdint>

struct StreakField {
    int count = 0;  // drops, 0..100,000
    Vec3 boxSize{30, 16, 30};
    Vec3 centre{0, 0, 0};  // the box's centre now
    float time = 0;        // seconds the drops have fallen
    float speed = 9;       // metres a second downwards
    float speedSpread = 0.2f;
    Vec3 wind{0.8f, 0, -0.3f};  // sideways drift, metres a second
    float length = 0.45f;       // along the way a drop falls, upwards from its lower end
    float width = 0.012f;       // across, turned to the camera
    Color colour{1, 1, 1, 1};   // opaque at the lower end, clear at the upper
    std::uint32_t seed = 1;
    int layer = 0;  // 0..31
    bool visible = true;

    Vec3 Drop(int i) const;         // the lower end of drop i now
    Vec3 Velocity(int i) const;     // its velocity
    Aabb Bounds() const;            // every streak lies inside
    MeshData Mesh(Vec3 eye) const;  // the quads as drawn for an eye, relative to the centre
    std::uint32_t SeedKey() const;  // the seed as the drawing hashes it
};
