/*
 * Checks a triangle list, scales its vertices and copies both into a shape, so the world's copy
 * does not follow later edits of the arrays.
 */
#include "engine/physics/MeshCollider.h"
#include "engine/core/FieldCodecs.h"

#include <cmath>

void MeshCollider::Describe(TypeInfo<MeshCollider>& t)
{
    t.Inherit<Collider>();
    t.Field("vertices", &MeshCollider::vertices);
    t.Field("indices", &MeshCollider::indices);
}

// The arrays are not compared: editing them leaves the key equal, though a rebuild for another
// reason, such as new friction, reads them afresh.
Collider::ShapeKey MeshCollider::Key(Vec3 scale) const { return {scale}; }

bool MeshCollider::BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const
{
    if (indices.empty() || indices.size() % 3 != 0) {
        problem = "needs three indices per triangle and at least one triangle, got " + std::to_string(indices.size());
        return false;
    }
    std::vector<uint32_t> tris;
    tris.reserve(indices.size());
    for (int i : indices) {
        if (i < 0 || size_t(i) >= vertices.size()) {
            problem = "index " + std::to_string(i) + " is outside the " + std::to_string(vertices.size()) + " vertices";
            return false;
        }
        tris.push_back(uint32_t(i));
    }
    std::vector<Vec3> scaled;
    scaled.reserve(vertices.size());
    for (Vec3 v : vertices) {
        // One infinite or NaN coordinate makes the sum non-finite. Vertices that no triangle uses
        // are checked as well.
        if (!std::isfinite(v.x + v.y + v.z)) {
            problem = "vertices must be finite numbers";
            return false;
        }
        scaled.push_back(v * scale);
    }
    shape = ColliderShape::Mesh(std::move(scaled), std::move(tris));
    return true;
}
