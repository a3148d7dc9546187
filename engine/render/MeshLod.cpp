#include "engine/render/MeshLod.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace {

// Every corner its own vertex: the mesh is drawn flat, each face in its own normal and colour.
bool Flat(const MeshData& m) { return !m.indices.empty() && m.positions.size() == m.indices.size(); }

// A vertex's attributes in one row of floats; a flat mesh's normals are left out, since they are its
// faces' and are made again, and so are its colours when only the shape matters.
std::vector<float> Rows(const MeshData& m, bool normals, bool colours, std::size_t& width)
{
    width = 3 + (normals && !m.normals.empty() ? 3 : 0) + (colours && !m.colours.empty() ? 4 : 0) +
            (!m.uvs.empty() ? 2 : 0);
    std::vector<float> rows;
    rows.reserve(m.positions.size() * width);
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        rows.insert(rows.end(), {m.positions[i].x, m.positions[i].y, m.positions[i].z});
        if (normals && !m.normals.empty()) rows.insert(rows.end(), {m.normals[i].x, m.normals[i].y, m.normals[i].z});
        if (colours && !m.colours.empty())
            rows.insert(rows.end(), {m.colours[i].r, m.colours[i].g, m.colours[i].b, m.colours[i].a});
        if (!m.uvs.empty()) rows.insert(rows.end(), {m.uvs[i].x, m.uvs[i].y});
    }
    return rows;
}

// The vertices that are the same in every attribute kept, shared: the first of each stands for all.
// `remap` gives each old vertex its new one.
MeshData Weld(const MeshData& m, bool normals, bool colours, std::vector<unsigned>& remap)
{
    std::size_t width = 0;
    const std::vector<float> rows = Rows(m, normals, colours, width);
    remap.assign(m.positions.size(), 0);
    const std::size_t count = meshopt_generateVertexRemap(remap.data(), m.indices.data(), m.indices.size(), rows.data(),
                                                          m.positions.size(), width * sizeof(float));
    MeshData out;
    auto take = [&](auto& to, const auto& from) {
        if (from.empty()) return;
        to.resize(count);
        for (std::size_t i = 0; i < from.size(); ++i) to[remap[i]] = from[i];
    };
    take(out.positions, m.positions);
    take(out.normals, m.normals);
    take(out.colours, m.colours);
    take(out.uvs, m.uvs);
    out.indices.resize(m.indices.size());
    meshopt_remapIndexBuffer(out.indices.data(), m.indices.data(), m.indices.size(), remap.data());
    return out;
}

// Keeps only the vertices the indices use, in the order they are first used.
void Compact(MeshData& m)
{
    std::vector<unsigned> remap(m.positions.size());
    const std::size_t count =
        meshopt_optimizeVertexFetchRemap(remap.data(), m.indices.data(), m.indices.size(), m.positions.size());
    auto move = [&](auto& attribute) {
        if (attribute.empty()) return;
        using T = typename std::decay_t<decltype(attribute)>::value_type;
        std::vector<T> moved(count);
        meshopt_remapVertexBuffer(moved.data(), attribute.data(), attribute.size(), sizeof(T), remap.data());
        attribute = std::move(moved);
    };
    move(m.positions);
    move(m.normals);
    move(m.colours);
    move(m.uvs);
    meshopt_remapIndexBuffer(m.indices.data(), m.indices.data(), m.indices.size(), remap.data());
}

// The welded mesh with new indices, flat-shaded again when the original was.
MeshData Rebuilt(MeshData welded, std::vector<unsigned> indices, bool flat)
{
    welded.indices.assign(indices.begin(), indices.end());
    Compact(welded);
    if (flat) welded.Facet();
    return welded;
}

}  // namespace

MeshData MeshLod::Simplify(const MeshData& mesh, float ratio, float error)
{
    if (mesh.indices.size() < 6) return mesh;
    const bool flat = Flat(mesh);
    std::vector<unsigned> remap;
    MeshData welded = Weld(mesh, !flat, true, remap);
    const std::size_t target = std::max<std::size_t>(3, std::size_t(float(mesh.TriangleCount()) * ratio) * 3);
    std::vector<unsigned> indices(welded.indices.size());
    float reached = 0;
    indices.resize(meshopt_simplify(indices.data(), welded.indices.data(), welded.indices.size(),
                                    &welded.positions[0].x, welded.positions.size(), sizeof(Vec3), target, error, 0,
                                    &reached));
    if (indices.empty()) return mesh;
    return Rebuilt(std::move(welded), std::move(indices), flat);
}

MeshData MeshLod::WithoutUndersides(const MeshData& mesh)
{
    MeshData out = mesh;
    out.indices.clear();
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                   c = mesh.positions[mesh.indices[t + 2]];
        const Vec3 n = glm::cross(b - a, c - a);
        const float length = glm::length(n);
        if (length > 0 && n.y / length < -0.7f) continue;
        out.indices.insert(out.indices.end(), mesh.indices.begin() + long(t), mesh.indices.begin() + long(t) + 3);
    }
    if (out.indices.empty()) return mesh;
    Compact(out);
    return out;
}

namespace {

// How far from the upright axis the mesh reaches at height y: the widest point where its triangles
// cross that level.
float RadiusAt(const MeshData& m, float y)
{
    float widest = 0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const Vec3 a = m.positions[m.indices[t + std::size_t(e)]],
                       b = m.positions[m.indices[t + std::size_t((e + 1) % 3)]];
            if ((a.y - y) * (b.y - y) > 0 || a.y == b.y) continue;
            const Vec3 p = a + (b - a) * ((y - a.y) / (b.y - a.y));
            widest = std::max(widest, std::hypot(p.x, p.z));
        }
    return widest;
}

// The area-weighted colour of the faces whose middles lie between two heights; `fallback` if none.
Color ColourBetween(const MeshData& m, float low, float high, Color fallback)
{
    if (m.colours.empty()) return fallback;
    Vec4 sum(0);
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const std::uint32_t i0 = m.indices[t], i1 = m.indices[t + 1], i2 = m.indices[t + 2];
        const float y = (m.positions[i0].y + m.positions[i1].y + m.positions[i2].y) / 3;
        if (y < low || y > high) continue;
        const float area =
            glm::length(glm::cross(m.positions[i1] - m.positions[i0], m.positions[i2] - m.positions[i0]));
        for (std::uint32_t i : {i0, i1, i2})
            sum += Vec4(m.colours[i].r, m.colours[i].g, m.colours[i].b, m.colours[i].a) * (area / 3);
    }
    if (!(sum.a > 0)) return fallback;
    sum /= sum.a;
    return {sum.r, sum.g, sum.b, 1};
}

}  // namespace

// The mesh's profile about its upright axis, as a spindle of `sides` flat sides: a thin stem where it
// has one (a trunk), the crown from the stem's top out to its widest and in to its top, and a floor
// under the crown, each part in the colour of what it stands for.
MeshData MeshLod::StandIn(const MeshData& mesh, int sides)
{
    if (mesh.indices.size() < 6) return mesh;
    const Aabb box = mesh.Bounds();
    const float height = box.max.y - box.min.y;
    if (!(height > 0)) return mesh;
    constexpr int kSamples = 24;
    float radius[kSamples];
    auto levelOf = [&](int i) { return box.min.y + height * (float(i) + 0.5f) / kSamples; };
    int widest = 0;
    for (int i = 0; i < kSamples; ++i) {
        radius[i] = RadiusAt(mesh, levelOf(i));
        if (radius[i] > radius[widest]) widest = i;
    }
    const float most = radius[widest];
    if (!(most > 0)) return mesh;
    // A stem: thin at the foot and staying thin for a while.
    int stem = -1;
    if (radius[0] < 0.25f * most)
        while (stem + 1 < widest && radius[stem + 1] <= 1.6f * radius[0]) ++stem;
    const float crownFoot = stem >= 0 ? box.min.y + height * float(stem + 1) / kSamples : box.min.y;
    const Color overall = ColourBetween(mesh, box.min.y, box.max.y, Color{});

    struct Ring {
        float y, r;
        Color colour;  // of the band from this ring up to the next
    };
    std::vector<Ring> rings;
    const float widestY = levelOf(widest);
    const Color crownColour = ColourBetween(mesh, crownFoot, box.max.y, overall);
    if (widestY - crownFoot > 0.15f * height) {
        const int first = stem + 1;
        rings.push_back({crownFoot, radius[first], ColourBetween(mesh, crownFoot, widestY, crownColour)});
    }
    rings.push_back({rings.empty() ? crownFoot : widestY, most, ColourBetween(mesh, widestY, box.max.y, crownColour)});
    const float top = radius[kSamples - 1];
    const bool flatTop = top > 0.35f * most;
    if (flatTop) rings.push_back({box.max.y, top, crownColour});

    MeshData out;
    auto face = [&](Vec3 a, Vec3 b, Vec3 c, Color colour) {
        for (const Vec3& p : {a, b, c}) {
            out.indices.push_back(std::uint32_t(out.positions.size()));
            out.positions.push_back(p);
            out.colours.push_back(colour);
        }
    };
    auto around = [&](float y, float r, int k, int count) {
        const float a = 2 * glm::pi<float>() * float(k % count) / float(count);
        return Vec3(r * std::sin(a), y, r * std::cos(a));
    };
    sides = std::max(sides, 3);
    // The sides between rings, and from the last ring to the apex unless the top is flat.
    for (std::size_t i = 0; i + 1 < rings.size(); ++i)
        for (int k = 0; k < sides; ++k) {
            const Vec3 a = around(rings[i].y, rings[i].r, k, sides), b = around(rings[i].y, rings[i].r, k + 1, sides);
            const Vec3 c = around(rings[i + 1].y, rings[i + 1].r, k, sides),
                       d = around(rings[i + 1].y, rings[i + 1].r, k + 1, sides);
            face(a, b, d, rings[i].colour);
            face(a, d, c, rings[i].colour);
        }
    const Ring& last = rings.back();
    const Vec3 apex(0, box.max.y, 0);
    for (int k = 0; k < sides; ++k) {
        const Vec3 a = around(last.y, last.r, k, sides), b = around(last.y, last.r, k + 1, sides);
        if (flatTop) face(a, b, Vec3(0, last.y, 0), last.colour);
        else face(a, b, apex, last.colour);
    }
    // The floor under the crown, facing down.
    const Ring& foot = rings.front();
    for (int k = 0; k < sides; ++k)
        face(around(foot.y, foot.r, k + 1, sides), around(foot.y, foot.r, k, sides), Vec3(0, foot.y, 0), foot.colour);
    // The stem as a three-sided post from the ground to the crown.
    if (stem >= 0) {
        const Color bark = ColourBetween(mesh, box.min.y, crownFoot, overall);
        const float r = std::max(radius[0], 0.01f);
        for (int k = 0; k < 3; ++k) {
            const Vec3 a = around(box.min.y, r, k, 3), b = around(box.min.y, r, k + 1, 3);
            const Vec3 c = around(crownFoot, r, k, 3), d = around(crownFoot, r, k + 1, 3);
            face(a, b, d, bark);
            face(a, d, c, bark);
        }
    }
    out.Facet();
    return out;
}

void MeshLod::OptimiseForGpu(MeshData& mesh)
{
    if (mesh.indices.size() < 6) return;
    if (!Flat(mesh)) {
        meshopt_optimizeVertexCache(mesh.indices.data(), mesh.indices.data(), mesh.indices.size(),
                                    mesh.positions.size());
        Compact(mesh);
        return;
    }
    // A flat mesh is drawn with the corners at one place shared (each face keeps its colour on a corner
    // of its own), so its faces are ordered for the cache as the shared corners would be.
    std::vector<unsigned> remap;
    const MeshData shape = Weld(mesh, false, false, remap);
    std::vector<unsigned> order(shape.indices.size());
    meshopt_optimizeVertexCache(order.data(), shape.indices.data(), shape.indices.size(), shape.positions.size());
    // Which face each ordered triple was: the same three shared corners, in any turn of them.
    auto key = [](unsigned a, unsigned b, unsigned c) {
        if (b < a && b < c) return std::tuple(b, c, a);
        if (c < a && c < b) return std::tuple(c, a, b);
        return std::tuple(a, b, c);
    };
    std::multimap<std::tuple<unsigned, unsigned, unsigned>, std::size_t> faces;
    for (std::size_t t = 0; t < shape.indices.size(); t += 3)
        faces.emplace(key(shape.indices[t], shape.indices[t + 1], shape.indices[t + 2]), t);
    std::vector<std::uint32_t> reordered;
    reordered.reserve(mesh.indices.size());
    for (std::size_t t = 0; t < order.size(); t += 3) {
        auto it = faces.find(key(order[t], order[t + 1], order[t + 2]));
        if (it == faces.end()) return;  // cannot happen; leave the mesh as it was
        const std::size_t face = it->second;
        faces.erase(it);
        reordered.insert(reordered.end(), mesh.indices.begin() + long(face), mesh.indices.begin() + long(face) + 3);
    }
    mesh.indices = std::move(reordered);
    Compact(mesh);
}

std::vector<std::shared_ptr<const MeshData>> MeshLod::Levels(const std::shared_ptr<const MeshData>& mesh)
{
    if (!mesh) return {};
    struct Made {
        std::weak_ptr<const MeshData> source;
        std::vector<std::shared_ptr<const MeshData>> levels;
    };
    static std::mutex lock;
    static std::map<const MeshData*, Made> made;
    {
        std::lock_guard guard(lock);
        auto it = made.find(mesh.get());
        if (it != made.end() && it->second.source.lock() == mesh) return it->second.levels;
    }
    std::vector<std::shared_ptr<const MeshData>> levels(2);
    std::size_t last = mesh->TriangleCount();
    auto keep = [&](std::size_t slot, MeshData level, float most) {
        if (level.indices.empty() || float(level.TriangleCount()) > most * float(last)) return;
        OptimiseForGpu(level);
        last = level.TriangleCount();
        levels[slot] = std::make_shared<const MeshData>(std::move(level));
    };
    keep(0, Simplify(WithoutUndersides(*mesh), 0.5f, 0.05f), 0.75f);
    keep(1, StandIn(*mesh, 6), 0.6f);
    std::lock_guard guard(lock);
    if (made.size() > 256) std::erase_if(made, [](const auto& e) { return e.second.source.expired(); });
    made[mesh.get()] = {mesh, levels};
    return levels;
}
