#pragma once
// An upright capsule along the object's local Y axis; the radius scales with the larger of X and Z.

#include "engine/physics/Collider.h"

class CapsuleCollider : public Collider {
public:
    ColliderField<float> radius{this, 0.5f};
    ColliderField<float> height{this, 2.0f};  // full height, caps included

    static void Describe(TypeInfo<CapsuleCollider>& t);

protected:
    ShapeKey Key(Vec3 scale) const override;
    bool BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const override;
};
