#pragma once
// Triangles in the object's frame (rocks, houses, bridges). Static, or kinematic with a Rigidbody;
// the triangles are read when the collider enters the world (re-enable it after changing them).

#include "engine/physics/Collider.h"

#include <vector>

class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;  // before scale
    std::vector<int> indices;    // three per triangle

    static void Describe(TypeInfo<MeshCollider>& t);

protected:
    ShapeKey Key(Vec3 scale) const override;
    bool BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const override;
};
