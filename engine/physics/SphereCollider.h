#pragma once
// A ball around the object's centre; scaled by the largest axis of the object's scale.

#include "engine/physics/Collider.h"

class SphereCollider : public Collider {
public:
    ColliderField<float> radius{this, 0.5f};

    static void Describe(TypeInfo<SphereCollider>& t);

protected:
    ShapeKey Key(Vec3 scale) const override;
    bool BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const override;
};
