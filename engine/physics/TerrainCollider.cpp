/*
 * Turns a terrain asset's height grid into a collision heightfield, ignoring the object's scale
 * and rotation, and places it at the object's position plus the asset's origin.
 */
#include "engine/physics/TerrainCollider.h"
#include "engine/core/FieldCodecs.h"

void TerrainCollider::Describe(TypeInfo<TerrainCollider>& t)
{
    t.Inherit<Collider>();
    t.Field("terrainData", &TerrainCollider::terrainData);
}

Collider::ShapeKey TerrainCollider::Key(Vec3) const
{
    ShapeKey k;
    k.data = terrainData.Get().get();
    // The origin is part of the key although BuildShape never reads it; only Pose does.
    if (terrainData) k.a = terrainData->origin;
    return k;
}

bool TerrainCollider::BuildShape(ColliderShape& shape, Vec3, std::string& problem) const
{
    const TerrainData* t = terrainData.Get().get();
    if (!t) {
        problem = "has no terrain data";
        return false;
    }
    // A 3 x 4 grid needs exactly 12 heights; the negated comparison also rejects a NaN cell size.
    if (t->rows < 2 || t->cols < 2 || t->heights.size() != size_t(t->rows) * size_t(t->cols) || !(t->cellSize > 0)) {
        problem =
            "terrain \"" + t->name + "\" needs at least 2 x 2 samples, rows x cols heights and a positive cell size";
        return false;
    }
    shape = ColliderShape::Heightfield(t->rows, t->cols, t->heights, t->cellSize);
    return true;
}

void TerrainCollider::Pose(Vec3& position, Quat& rotation) const
{
    // Without data the offset is zero.
    position = transform().Position() + (terrainData ? terrainData->origin : Vec3(0));
    rotation = QuatIdentity();
}
