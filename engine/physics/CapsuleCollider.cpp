/*
 * Turns radius, height and the object's scale into a capsule in world units, using one set of
 * numbers both to detect changes and to build the shape.
 */
#include "engine/physics/CapsuleCollider.h"
#include "engine/core/FieldCodecs.h"

#include <cmath>

void CapsuleCollider::Describe(TypeInfo<CapsuleCollider>& t)
{
    t.Inherit<Collider>();
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
}

Collider::ShapeKey CapsuleCollider::Key(Vec3 scale) const
{
    // Radius 0.5 and height 2 at scale (2, -3, 1) give (1, 6, 0); a mirrored object keeps a
    // positive size.
    return {Vec3(radius * std::max(std::abs(scale.x), std::abs(scale.z)), height * std::abs(scale.y), 0)};
}

bool CapsuleCollider::BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const
{
    const Vec3 k = Key(scale).a;
    if (!(k.x > 0 && k.y > 0) || !std::isfinite(k.x + k.y)) {
        problem = "radius and height times scale must be positive, got " + std::to_string(k.x) + " and " +
                  std::to_string(k.y);
        return false;
    }
    shape = ColliderShape::Capsule(k.x, k.y);
    return true;
}
