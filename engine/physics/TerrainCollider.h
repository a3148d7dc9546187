#pragma once
// The ground of a terrain piece: its height grid stands at the object's position plus the data's
// origin, unrotated and unscaled, exactly where the piece is drawn.

#include "engine/data/TerrainData.h"
#include "engine/physics/Collider.h"

#include <memory>

class TerrainCollider : public Collider {
public:
    ColliderField<std::shared_ptr<TerrainData>> terrainData{this};  // by asset name: "piece_0_0"

    static void Describe(TypeInfo<TerrainCollider>& t);

protected:
    ShapeKey Key(Vec3 scale) const override;
    bool BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const override;
    void Pose(Vec3& position, Quat& rotation) const override;
};
