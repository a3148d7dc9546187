/*
 * Hides the box's own mesh at start and picks random world points on its top face.
 */
#include "game/mushrooms/SpawnArea.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"

void SpawnArea::Describe(TypeInfo<SpawnArea>&) {}

void SpawnArea::Start()
{
    if (auto* mesh = GetComponent<MeshRenderer>()) mesh->SetEnabled(false);
}

Vec3 SpawnArea::GetSpawnPoint()
{
    const Vec3 s = transform().LossyScale();
    const float a = Random::Range(0.5f * s.x, -0.5f * s.x);
    const float b = Random::Range(0.5f * s.z, -0.5f * s.z);
    // The offset already carries the scale, so only rotation and position remain: scale (4, 2, 6)
    // gives a in -2..2, height 1 and b in -3..3.
    return transform().Position() + transform().Rotation() * Vec3(a, 0.5f * s.y, b);
}
