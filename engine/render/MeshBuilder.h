#pragma once
// Procedural meshes for a low-poly world: primitives, lathes (mushroom caps and stems), terrain,
// trees and rocks. Every mesh is closed and wound counter-clockwise from outside unless noted.

#include "engine/render/MeshData.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A grid of heights, `columns` along X by `rows` along Z, `cellSize` apart, starting at `origin`.
struct Heightfield {
    int columns = 0;
    int rows = 0;
    float cellSize = 1;
    Vec3 origin{0, 0, 0};
    std::vector<float> heights;  // row-major: heights[row * columns + column]
    std::vector<Vec2> cover;     // empty, or per height: forest density and road nearness, 0..1
    std::vector<Vec4> holes;     // world x, z rectangles (x0, z0, x1, z1): a cell whose middle is in one is left out

    float HeightAt(float x, float z) const;  // on the triangles the terrain mesh draws; clamped at the edges
    Vec3 NormalAt(float x, float z) const;
    Vec2 Size() const { return {(columns - 1) * cellSize, (rows - 1) * cellSize}; }
};

// Terrain colours: low ground to high ground by height, blended towards rock on steep slopes.
struct TerrainPalette {
    Color low{0.33f, 0.52f, 0.22f, 1};
    Color high{0.55f, 0.66f, 0.30f, 1};
    Color rock{0.47f, 0.44f, 0.40f, 1};
    float lowHeight = 0;    // heights at or below this take `low`
    float highHeight = 20;  // heights at or above this take `high`
    float rockSlope = 35;   // degrees; steeper faces turn to rock
};

struct TreeStyle {
    float height = 8;
    float radius = 2.2f;  // of the widest tier or of the crown
    int tiers = 3;        // conifers: 2 or 3 cones
    int segments = 7;
    Color trunk{0.40f, 0.27f, 0.17f, 1};
    Color foliage{0.16f, 0.42f, 0.22f, 1};
    Color foliageTip{0.26f, 0.55f, 0.27f, 1};  // the top tier (conifers) or the crown's top (deciduous)
};

class MeshBuilder {
public:
    static MeshData Box(Vec3 size, Color colour = {});   // centred on the origin
    static MeshData Quad(Vec2 size, Color colour = {});  // in the XY plane facing +Z; one-sided, open
    static MeshData Sphere(float radius, int segments = 16, int rings = 10, Color colour = {});
    static MeshData Cylinder(float radius, float height, int segments = 12, Color colour = {});  // base at y = 0
    static MeshData Cone(float radius, float height, int segments = 12, Color colour = {});      // base at y = 0
    static MeshData Capsule(float radius, float height, int segments = 12, int rings = 4,
                            Color colour = {});  // total height, base at y = 0

    // Revolves a profile of (radius, height) points about +Y. The profile runs from the bottom to the
    // top; a point with radius 0 closes that end; a repeated point makes a crease. Empty when the
    // profile is unusable (error says why).
    static MeshData Lathe(std::span<const Vec2> profile, int segments, Color colour = {}, bool smooth = true,
                          std::string* error = nullptr);

    // Smooth-shaded and open: one vertex per height, its normal across the neighbouring samples, its
    // colour by height and slope, its uv the field's cover there (forest density, road nearness).
    static MeshData Terrain(const Heightfield& field, const TerrainPalette& palette = {});
    static MeshData ConiferTree(const TreeStyle& style = {});                            // trunk and stacked cones
    static MeshData DeciduousTree(const TreeStyle& style = {}, std::uint32_t seed = 1);  // trunk and a round crown
    static MeshData Rock(float radius, std::uint32_t seed = 1, Color colour = {0.50f, 0.49f, 0.46f, 1});
};
