#pragma once
// A box around the object's centre.

#include "engine/physics/Collider.h"

class BoxCollider : public Collider {
public:
    ColliderField<Vec3> size{this, Vec3(1, 1, 1)};  // full edge lengths, before scale

    static void Describe(TypeInfo<BoxCollider>& t);

protected:
    ShapeKey Key(Vec3 scale) const override;
    bool BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const override;
};
