#pragma once
// Walkable input of one bake: a triangle soup with an area per triangle, plus obstacles that carve holes.

#include "engine/core/Math.h"
#include "engine/nav/NavArea.h"

#include <cstdint>
#include <vector>

// A solid that nothing walks through: its footprint is cut out of the ground it stands on.
struct NavObstacle {
    enum class Shape { Cylinder, Box };
    Shape shape = Shape::Cylinder;
    Vec3 center{0};       // centre of the solid (not of its base)
    float radius = 0.5f;  // cylinder
    float height = 1.0f;  // cylinder
    Vec3 size{1};         // box: full extents
    float yawDeg = 0;     // box: rotation about the vertical axis
};

class NavGeometry {
public:
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> indices;     // three per triangle, either winding
    std::vector<uint8_t> areas;   // one NavArea per triangle
    std::vector<NavObstacle> obstacles;

    int VertexCount() const { return int(vertices.size() / 3); }
    int TriangleCount() const { return int(indices.size() / 3); }

    void AddTriangles(const std::vector<float>& verts, const std::vector<int>& tris,
                      uint8_t area);                             // appends, re-indexing
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, uint8_t area);  // corners in order; a flat strip or floor
    // Heights row by row: row r, column c stands at origin + (c * cellSize, heights[r * cols + c], r * cellSize).
    void AddHeightfield(Vec3 origin, float cellSize, int rows, int cols, const std::vector<float>& heights,
                        uint8_t area = NavAreaGround);
    void AddCylinder(Vec3 center, float radius, float height);  // a trunk
    void AddBox(Vec3 center, Vec3 size, float yawDeg = 0);      // a rock, a house
};
