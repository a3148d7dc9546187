/*
 * Appends shapes to the input of a bake. Surfaces become vertices, indices shifted past those
 * already stored, and an area per triangle, so shapes can follow one another in any order. Solids
 * go to the obstacle list and leave the triangle arrays untouched.
 */
#include "engine/nav/NavGeometry.h"

void NavGeometry::AddTriangles(const std::vector<float>& verts, const std::vector<int>& tris, uint8_t area)
{
    // Must be read before the insert below: with 4 vertices stored, incoming index 0 becomes 4.
    const int base = VertexCount();
    vertices.insert(vertices.end(), verts.begin(), verts.end());
    indices.reserve(indices.size() + tris.size());
    for (int i : tris) indices.push_back(base + i);
    areas.insert(areas.end(), tris.size() / 3, area);
}

void NavGeometry::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, uint8_t area)
{
    // Split along the diagonal a-c, so corners that aren't coplanar fold there.
    AddTriangles({a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z}, {0, 1, 2, 0, 2, 3}, area);
}

void NavGeometry::AddHeightfield(Vec3 origin, float cellSize, int rows, int cols, const std::vector<float>& heights,
                                 uint8_t area)
{
    // Too small a grid or too few heights adds nothing; surplus heights are ignored.
    if (rows < 2 || cols < 2 || heights.size() < size_t(rows) * size_t(cols)) return;
    const int base = VertexCount();
    vertices.reserve(vertices.size() + size_t(rows) * cols * 3);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            vertices.push_back(origin.x + c * cellSize);
            vertices.push_back(origin.y + heights[size_t(r) * cols + c]);
            vertices.push_back(origin.z + r * cellSize);
        }
    indices.reserve(indices.size() + size_t(rows - 1) * (cols - 1) * 6);
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            // With 3 columns, r = 1 and c = 0 give base + 3, 4, 6 and 7.
            const int i00 = base + r * cols + c, i01 = i00 + 1, i10 = i00 + cols, i11 = i10 + 1;
            indices.insert(indices.end(), {i00, i10, i11, i00, i11, i01});
        }
    // Two triangles per cell: 3 by 3 heights make 4 cells, so 8 areas.
    areas.insert(areas.end(), size_t(rows - 1) * (cols - 1) * 2, area);
}

void NavGeometry::AddCylinder(Vec3 center, float radius, float height)
{
    NavObstacle o;
    o.shape = NavObstacle::Shape::Cylinder;
    o.center = center;
    o.radius = radius;
    o.height = height;
    obstacles.push_back(o);
}

void NavGeometry::AddBox(Vec3 center, Vec3 size, float yawDeg)
{
    NavObstacle o;
    o.shape = NavObstacle::Shape::Box;
    o.center = center;
    o.size = size;
    o.yawDeg = yawDeg;
    obstacles.push_back(o);
}
