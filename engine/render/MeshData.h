#pragma once
// Triangle mesh data on the CPU: positions with optional normals, vertex colours and uvs, and indices.

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

// An axis-aligned box; empty until a point is added.
struct Aabb {
    Vec3 min{1e30f, 1e30f, 1e30f};
    Vec3 max{-1e30f, -1e30f, -1e30f};

    bool Empty() const { return min.x > max.x; }
    void Add(Vec3 p)
    {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Add(const Aabb& b)
    {
        if (!b.Empty()) {
            Add(b.min);
            Add(b.max);
        }
    }
    Vec3 Centre() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
    float DistanceTo(Vec3 p) const { return glm::length(glm::max(glm::max(min - p, p - max), Vec3(0))); }  // 0 inside
};

// Triangles are counter-clockwise seen from outside. Uv (0, 0) is the first pixel row of a texture.
struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;           // empty, or one per position
    std::vector<Color> colours;          // empty (white), or one per position
    std::vector<Vec2> uvs;               // empty, or one per position
    std::vector<std::uint32_t> indices;  // three per triangle

    std::size_t TriangleCount() const { return indices.size() / 3; }
    Aabb Bounds() const;
    bool Validate(std::string* error) const;  // false with the reason when malformed
    void ComputeNormals();                    // smooth, area-weighted, from the triangles
    void Facet();                             // unshare vertices so every triangle is flat-shaded
    void Append(const MeshData& other, const Mat4& transform = Mat4(1));  // fills missing attributes
};
