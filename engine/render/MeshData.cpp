/*
 * Checks, reshades and joins triangle meshes held as parallel arrays. Normals, colours and uvs are
 * optional: an empty array means the attribute is absent, and otherwise it must match the
 * positions in length. Facet and Append keep that rule in what they produce but index without
 * checking, so malformed data should be put through Validate first.
 */
#include "engine/render/MeshData.h"

#include <cmath>

// Covers all positions, including ones no triangle uses; without positions the box stays Empty().
Aabb MeshData::Bounds() const
{
    Aabb box;
    for (const Vec3& p : positions) box.Add(p);
    return box;
}

// Stops at the first problem found. error may be null, and it is left untouched on success. Of the
// values, only positions are tested for being finite.
bool MeshData::Validate(std::string* error) const
{
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const std::size_t n = positions.size();
    if (n == 0) return fail("mesh has no vertices");
    if (indices.empty() || indices.size() % 3 != 0)
        return fail("mesh index count " + std::to_string(indices.size()) + " is not a positive multiple of 3");
    if (!normals.empty() && normals.size() != n)
        return fail("mesh has " + std::to_string(normals.size()) + " normals for " + std::to_string(n) + " vertices");
    if (!colours.empty() && colours.size() != n)
        return fail("mesh has " + std::to_string(colours.size()) + " colours for " + std::to_string(n) + " vertices");
    if (!uvs.empty() && uvs.size() != n)
        return fail("mesh has " + std::to_string(uvs.size()) + " uvs for " + std::to_string(n) + " vertices");
    // ComputeNormals and Facet look up positions by these indices with no test of their own.
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= n)
            return fail("mesh index " + std::to_string(indices[i]) + " at " + std::to_string(i) + " is out of range (" +
                        std::to_string(n) + " vertices)");
    for (const Vec3& p : positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return fail("mesh has a non-finite position");
    return true;
}

void MeshData::ComputeNormals()
{
    normals.assign(positions.size(), Vec3(0));
    // Written as i + 2 < size so that an empty list cannot underflow and an incomplete last
    // triangle is ignored.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3& a = positions[indices[i]];
        const Vec3& b = positions[indices[i + 1]];
        const Vec3& c = positions[indices[i + 2]];
        const Vec3 n = glm::cross(b - a, c - a);  // length is twice the area: larger faces weigh more
        for (int k = 0; k < 3; ++k) normals[indices[i + k]] += n;
    }
    for (Vec3& n : normals) {
        const float len = glm::length(n);
        // A vertex with no triangles, or only zero-area ones, has no direction to normalise and
        // gets straight up instead.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
}

void MeshData::Facet()
{
    // Built aside because the old arrays are read until the end. The result has one vertex per
    // index, numbered 0, 1, 2 and so on; vertices no triangle used disappear.
    MeshData flat;
    flat.positions.reserve(indices.size());
    flat.normals.reserve(indices.size());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t t[3] = {indices[i], indices[i + 1], indices[i + 2]};
        const Vec3 n = glm::cross(positions[t[1]] - positions[t[0]], positions[t[2]] - positions[t[0]]);
        const float len = glm::length(n);
        const Vec3 unit = len > 1e-12f ? n / len : Vec3(0, 1, 0);
        for (std::uint32_t v : t) {
            flat.indices.push_back(static_cast<std::uint32_t>(flat.positions.size()));
            flat.positions.push_back(positions[v]);
            flat.normals.push_back(unit);
            if (!colours.empty()) flat.colours.push_back(colours[v]);
            if (!uvs.empty()) flat.uvs.push_back(uvs[v]);
        }
    }
    *this = std::move(flat);
}

void MeshData::Append(const MeshData& other, const Mat4& transform)
{
    // Taken before positions grow: it is both the length to pad older attributes to and the offset
    // for the new indices.
    const std::size_t base = positions.size();
    const std::size_t count = other.positions.size();
    // Keeps an attribute absent if neither mesh has it, and otherwise fills the side that lacks
    // it. Appending 3 coloured vertices to 4 uncoloured ones gives 4 fill colours followed by the
    // 3.
    auto widen = [&](auto& mine, const auto& theirs, auto fill) {
        if (mine.empty() && theirs.empty()) return;
        mine.resize(base, fill);
        if (theirs.empty()) mine.resize(base + count, fill);
        else mine.insert(mine.end(), theirs.begin(), theirs.end());
    };
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling, but
    // it changes their length, hence the normalise below. The transform must be invertible.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (const Vec3& p : other.positions) positions.push_back(Vec3(transform * Vec4(p, 1)));
    if (!normals.empty() || !other.normals.empty()) {
        normals.resize(base, Vec3(0, 1, 0));
        if (other.normals.empty()) normals.resize(base + count, Vec3(0, 1, 0));
        else
            for (const Vec3& n : other.normals) normals.push_back(glm::normalize(normalMatrix * n));
    }
    widen(colours, other.colours, Color{});
    widen(uvs, other.uvs, Vec2(0));
    for (std::uint32_t i : other.indices) indices.push_back(static_cast<std::uint32_t>(base + i));
}
