/*
 * Supplies a ball shape whose radius is the field times the largest absolute scale axis, so
 * mirrored scales work too.
 */
#include "engine/physics/SphereCollider.h"
#include "engine/core/FieldCodecs.h"

#include <cmath>

namespace {
float LargestAxis(Vec3 s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }
}  // namespace

void SphereCollider::Describe(TypeInfo<SphereCollider>& t)
{
    t.Inherit<Collider>();
    t.Field("radius", &SphereCollider::radius);
}

// Same product as in BuildShape: radius 0.5 at scale (1, -3, 2) gives 1.5.
Collider::ShapeKey SphereCollider::Key(Vec3 scale) const { return {Vec3(radius * LargestAxis(scale), 0, 0)}; }

bool SphereCollider::BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const
{
    const float r = radius * LargestAxis(scale);
    // Written as !(r > 0) so that NaN fails too.
    if (!(r > 0) || !std::isfinite(r)) {
        problem = "radius times scale must be positive, got " + std::to_string(r);
        return false;
    }
    shape = ColliderShape::Sphere(r);
    return true;
}
