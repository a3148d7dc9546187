/*
 * Builds a box shape from the size field times the object's scale, refusing boxes without a
 * positive, finite extent.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/core/FieldCodecs.h"

#include <cmath>

namespace {
std::string Str(Vec3 v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}
}  // namespace

void BoxCollider::Describe(TypeInfo<BoxCollider>& t)
{
    t.Inherit<Collider>();
    t.Field("size", &BoxCollider::size);
}

// The same product as in BuildShape, so scales of -2 and 2 give equal keys and equal boxes.
Collider::ShapeKey BoxCollider::Key(Vec3 scale) const { return {size * glm::abs(scale)}; }

bool BoxCollider::BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const
{
    const Vec3 s = size * glm::abs(scale);
    // Written as a negated test so that NaN fails too; the sum catches infinity on any axis.
    if (!(s.x > 0 && s.y > 0 && s.z > 0) || !std::isfinite(s.x + s.y + s.z)) {
        problem = "size times scale must be positive on every axis, got " + Str(s);
        return false;
    }
    shape = ColliderShape::Box(s);
    return true;
}
