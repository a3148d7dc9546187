#include "engine/render/RenderSpace.h"

#include <utility>

// M' = S M S with S = diag(1, 1, -1, 1): an entry changes sign when exactly one of its row and
// column is the Z one.
Mat4 RenderSpace::Matrix(const Mat4& m)
{
    Mat4 r = m;
    for (int i = 0; i < 4; ++i)
        if (i != 2) {
            r[2][i] = -r[2][i];
            r[i][2] = -r[i][2];
        }
    return r;
}

// The renderer's camera must put our Right() on its +X, our Up() on its +Y and our Forward() on
// its -Z, all mirrored: that is S R S, again a proper rotation (the same angle, about the mirrored
// axis, the other way round).
Quat RenderSpace::CameraRotation(const Quat& rotation)
{
    return glm::normalize(Quat(rotation.w, -rotation.x, -rotation.y, rotation.z));
}

MeshData RenderSpace::Mesh(const MeshData& local) { return Mesh(MeshData(local)); }

MeshData RenderSpace::Mesh(MeshData&& local)
{
    MeshData m = std::move(local);
    for (Vec3& p : m.positions) p.z = -p.z;
    for (Vec3& n : m.normals) n.z = -n.z;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
    return m;
}
