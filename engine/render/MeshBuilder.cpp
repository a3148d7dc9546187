/*
 * Builds triangle meshes from a few numbers. Box and Quad list their corners directly, while the
 * round shapes lay out a profile and hand it to Lathe, which revolves it and is where their sizes
 * are checked. Trees and rocks start from those shapes, move or recolour their vertices, and are
 * faceted as the last step that changes geometry. Terrain turns a height grid into triangles, and
 * HeightAt must split cells along the same diagonal for objects to rest on the drawn ground. No
 * state is kept between calls, and variation comes from hashes, so equal arguments give equal
 * meshes.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;

// The factor is not clamped here; callers bring it into 0..1 first.
Color Mix(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Alpha is left alone, and the result is not clamped, so a factor above 1 can push a channel past
// 1.
Color Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

constexpr std::uint32_t Hash(std::uint32_t x) { return HashU32(x); }

// A repeatable value in [0, 1) for a point, so vertices that share a position move together.
float HashPoint(Vec3 p, std::uint32_t seed)
{
    // Rounding to thousandths hides tiny float differences and makes -0 and 0 the same; going
    // through a signed integer lets negative coordinates wrap predictably.
    auto q = [](float v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 1000.0f))); };
    std::uint32_t h = Hash(seed * 0x9e3779b9U);
    h = Hash(h ^ q(p.x));
    h = Hash(h ^ (q(p.y) * 0x85ebca6bU));
    h = Hash(h ^ (q(p.z) * 0xc2b2ae35U));
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216; dividing
    // all 32 bits could round up to 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// Sizes the colours from the positions, so it must run after the last vertex is added.
void Paint(MeshData& mesh, Color colour) { mesh.colours.assign(mesh.positions.size(), colour); }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Eases from 0 at a to 1 at b with no kink at either end; a and b must differ, as their gap is the
// divisor.
float SmoothStep(float a, float b, float v)
{
    const float t = Clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

}  // namespace

// Faces share no vertices: each corner appears three times, once per normal, giving 24 vertices
// and hard edges.
MeshData MeshBuilder::Box(Vec3 size, Color colour)
{
    MeshData m;
    const Vec3 h = size * 0.5f;
    // Each face: its normal and two axes spanning it, chosen so (u x v) = normal keeps the winding outward.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const Vec3 n = f[0], u = f[1], v = f[2];
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Vec2& c : corners) {
            // The product is per component, so one formula serves all sides: for size (1, 2, 1)
            // the first corner of the +X face is (1, -1, 1) * (0.5, 1, 0.5) = (0.5, -1, 0.5).
            m.positions.push_back((n + u * c.x + v * c.y) * h);
            m.normals.push_back(n);
            // v is flipped because the first texture row belongs at the top of the face.
            m.uvs.push_back({(c.x + 1) * 0.5f, (1 - c.y) * 0.5f});
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
    }
    Paint(m, colour);
    return m;
}

MeshData MeshBuilder::Quad(Vec2 size, Color colour)
{
    MeshData m;
    const Vec2 h = size * 0.5f;
    m.positions = {{-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}};
    m.normals.assign(4, Vec3(0, 0, 1));
    m.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    m.indices = {0, 1, 2, 0, 2, 3};
    Paint(m, colour);
    return m;
}

// Each usable step of the profile becomes a band with two vertex rings of its own. Neighbouring
// bands look smooth by having equal normals at their joint, not by sharing vertices, so a crease
// only needs the normals to differ. On failure the mesh is empty and the reason is written if
// error is given; on success error is left untouched.
MeshData MeshBuilder::Lathe(std::span<const Vec2> profile, int segments, Color colour, bool smooth, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return MeshData{};
    };
    if (profile.size() < 2) return fail("lathe profile needs at least two points");
    if (segments < 3) return fail("lathe needs at least three segments");
    for (const Vec2& p : profile) {
        // Tested before the sign, since a NaN radius would pass the comparison below.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return fail("lathe profile has a non-finite point");
        if (p.x < 0) return fail("lathe profile has a negative radius");
    }

    // Profile segments between distinct consecutive points; a repeated point breaks the smoothing there.
    struct Segment {
        Vec2 a, b, normal;
        bool joinsPrevious;
    };
    std::vector<Segment> parts;
    // Starts true because the first band has nothing before it; this also keeps parts[s - 1] below
    // from being read at s = 0.
    bool crease = true;
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const Vec2 a = profile[i], b = profile[i + 1];
        const Vec2 d = b - a;
        // A step without length has no direction to normalise, so it adds no band and only marks
        // the crease.
        if (glm::length(d) < 1e-6f) {
            crease = true;
            continue;
        }
        if (a.x < 1e-6f && b.x < 1e-6f) {  // runs along the axis: encloses nothing
            crease = true;
            continue;
        }
        // The step turned a quarter clockwise points outward when the profile runs bottom to top:
        // a wall going up (0, 1) gives (1, 0), a floor going out (1, 0) gives (0, -1).
        parts.push_back({a, b, glm::normalize(Vec2(d.y, -d.x)), !crease && smooth});
        crease = false;
    }
    if (parts.empty()) return fail("lathe profile encloses no surface");

    float total = 0;
    for (const Segment& s : parts) total += glm::length(s.b - s.a);

    MeshData m;
    float travelled = 0;
    for (std::size_t s = 0; s < parts.size(); ++s) {
        const Segment& seg = parts[s];
        Vec2 na = seg.normal, nb = seg.normal;
        // Both bands at a joint add the same two normals, so their coincident rings are lit alike.
        if (seg.joinsPrevious) na = glm::normalize(seg.normal + parts[s - 1].normal);
        if (s + 1 < parts.size() && parts[s + 1].joinsPrevious) nb = glm::normalize(seg.normal + parts[s + 1].normal);
        const float length = glm::length(seg.b - seg.a);
        // Texture v follows distance along the profile: a cylinder of radius 1 and height 2 has
        // length 1 + 2 + 1 = 4, so its wall covers 0.25 to 0.75, flipped below so that the top
        // comes first.
        const float va = travelled / total, vb = (travelled + length) / total;
        travelled += length;

        const auto base = static_cast<std::uint32_t>(m.positions.size());
        for (int ring = 0; ring < 2; ++ring) {
            const Vec2 p = ring == 0 ? seg.a : seg.b;
            const Vec2 n = ring == 0 ? na : nb;
            // One vertex more than there are segments: the seam needs u = 0 and u = 1 at the same
            // place.
            for (int k = 0; k <= segments; ++k) {
                // The modulo gives the last vertex exactly the first one's angle, so the seam
                // closes without a gap and HashPoint moves both copies alike.
                const float t = 2 * Pi * static_cast<float>(k % segments) / static_cast<float>(segments);
                const float c = std::cos(t), sn = std::sin(t);
                // The minus on z turns the ring from +X towards -Z, which is what makes the index
                // order below face outward.
                m.positions.push_back({p.x * c, p.y, -p.x * sn});
                m.normals.push_back(glm::normalize(Vec3(n.x * c, n.y, -n.x * sn)));
                m.uvs.push_back({static_cast<float>(k) / static_cast<float>(segments), 1 - (ring == 0 ? va : vb)});
            }
        }
        const auto row = static_cast<std::uint32_t>(segments + 1);
        // A ring at the axis is a single point, so the triangle with two corners on it would have
        // no area and is left out. Both ends cannot be poles, as such steps were skipped above.
        const bool poleA = seg.a.x < 1e-6f, poleB = seg.b.x < 1e-6f;
        for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(segments); ++k) {
            const std::uint32_t a0 = base + k, a1 = a0 + 1, b0 = base + row + k, b1 = b0 + 1;
            if (!poleA) m.indices.insert(m.indices.end(), {a0, a1, b1});
            if (!poleB) m.indices.insert(m.indices.end(), {a0, b1, b0});
        }
    }
    Paint(m, colour);
    return m;
}

// Passes no error on to Lathe, as do the other round shapes, so fewer than three segments or a
// negative radius simply yields an empty mesh.
MeshData MeshBuilder::Sphere(float radius, int segments, int rings, Color colour)
{
    rings = std::max(rings, 2);
    std::vector<Vec2> profile;
    for (int i = 0; i <= rings; ++i) {
        const float a = -Pi / 2 + Pi * static_cast<float>(i) / static_cast<float>(rings);
        // The pole radius is set to 0 outright because the float cosine there can fall just below
        // zero, which Lathe refuses.
        profile.push_back({i == 0 || i == rings ? 0.0f : radius * std::cos(a), radius * std::sin(a)});
    }
    return Lathe(profile, segments, colour);
}

MeshData MeshBuilder::Cylinder(float radius, float height, int segments, Color colour)
{
    // Floor, wall and lid. Smoothing is off to keep the rims sharp, though shading still runs
    // smoothly round the axis.
    const Vec2 profile[] = {{0, 0}, {radius, 0}, {radius, height}, {0, height}};
    return Lathe(profile, segments, colour, false);
}

MeshData MeshBuilder::Cone(float radius, float height, int segments, Color colour)
{
    const Vec2 profile[] = {{0, 0}, {radius, 0}, {0, height}};
    return Lathe(profile, segments, colour, false);
}

MeshData MeshBuilder::Capsule(float radius, float height, int segments, int rings, Color colour)
{
    rings = std::max(rings, 1);
    // A height too small for two half-spheres is raised: radius 1 with height 1 becomes 2, a
    // sphere without a wall.
    height = std::max(height, 2 * radius);
    std::vector<Vec2> profile;
    for (int i = 0; i <= rings; ++i) {  // lower half-sphere, pole to equator
        const float a = -Pi / 2 + Pi / 2 * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({i == 0 ? 0.0f : radius * std::cos(a), radius + radius * std::sin(a)});
    }
    // The straight wall needs no points of its own; it is the step from the last point above to
    // the first one here.
    for (int i = 0; i <= rings; ++i) {  // upper half-sphere, equator to pole
        const float a = Pi / 2 * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({i == rings ? 0.0f : radius * std::cos(a), height - radius + radius * std::sin(a)});
    }
    return Lathe(profile, segments, colour);
}

float Heightfield::HeightAt(float x, float z) const
{
    // Guards the cell lookup below, which needs at least one whole cell; a field without one
    // counts as flat at its origin.
    if (columns < 2 || rows < 2 || heights.size() < static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows))
        return origin.y;
    const float gx = std::clamp((x - origin.x) / cellSize, 0.0f, static_cast<float>(columns - 1));
    const float gz = std::clamp((z - origin.z) / cellSize, 0.0f, static_cast<float>(rows - 1));
    // On the far edge the last cell is used with a fraction of 1: with 5 columns, gx = 4 gives c =
    // 3 and fx = 1, so c + 1 stays in the grid.
    const int c = std::min(static_cast<int>(gx), columns - 2);
    const int r = std::min(static_cast<int>(gz), rows - 2);
    const float fx = gx - static_cast<float>(c), fz = gz - static_cast<float>(r);
    auto h = [&](int cc, int rr) {
        return heights[static_cast<std::size_t>(rr) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(cc)];
    };
    // With corners h00 = 0, h10 = 1, h01 = 2, h11 = 4 at fx = 0.25, fz = 0.5, the first case
    // applies: 0 + 2 * 0.25 + 2 * 0.5 = 1.5. On the diagonal both cases agree, so there is no
    // step.
    const float h00 = h(c, r), h10 = h(c + 1, r), h01 = h(c, r + 1), h11 = h(c + 1, r + 1);
    // The cell's diagonal runs from (c, r) to (c + 1, r + 1), as the mesh splits it.
    const float local =
        fz >= fx ? h00 + (h11 - h01) * fx + (h01 - h00) * fz : h00 + (h10 - h00) * fx + (h11 - h10) * fz;
    return origin.y + local;
}

// Measures the rise over one cell centred on the point, which blends nearby triangles instead of
// giving the exact face normal. Leaving 2 * e as the y part saves dividing both slopes: a rise of
// 2 over a cell of 2 gives (-2, 2, 0), 45 degrees.
Vec3 Heightfield::NormalAt(float x, float z) const
{
    const float e = cellSize * 0.5f;
    const float dx = HeightAt(x + e, z) - HeightAt(x - e, z);
    const float dz = HeightAt(x, z + e) - HeightAt(x, z - e);
    return glm::normalize(Vec3(-dx, 2 * e, -dz));
}

MeshData MeshBuilder::Terrain(const Heightfield& field, const TerrainPalette& palette)
{
    MeshData m;
    const int cols = field.columns, rows = field.rows;
    // Stricter than HeightAt: the count must match exactly, otherwise the mesh is empty.
    if (cols < 2 || rows < 2 || field.heights.size() != static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows))
        return m;
    // Cover of any other length is ignored and every uv becomes zero.
    const bool covered = field.cover.size() == field.heights.size();
    auto h = [&](int c, int r) {
        c = std::clamp(c, 0, cols - 1);
        r = std::clamp(r, 0, rows - 1);
        return field
            .heights[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
    };
    // Keeps the division below valid when the palette's two heights are equal or reversed.
    const float span = std::max(palette.highHeight - palette.lowHeight, 1e-3f);
    const std::size_t count = field.heights.size();
    m.positions.reserve(count);
    m.normals.reserve(count);
    m.colours.reserve(count);
    m.uvs.reserve(count);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Taken before the origin is added, so the palette's heights are measured from
            // origin.y, not from world zero.
            const float y = h(c, r);
            m.positions.push_back(
                field.origin + Vec3(static_cast<float>(c) * field.cellSize, y, static_cast<float>(r) * field.cellSize));
            // Across the neighbours (one-sided at the edges), so the light runs smoothly over the cells.
            const float dx = (h(c + 1, r) - h(c - 1, r)) /
                             (static_cast<float>(std::min(c + 1, cols - 1) - std::max(c - 1, 0)) * field.cellSize);
            // The run is two cells inside the grid and one at an edge; with at least two rows it
            // is never zero.
            const float dz = (h(c, r + 1) - h(c, r - 1)) /
                             (static_cast<float>(std::min(r + 1, rows - 1) - std::max(r - 1, 0)) * field.cellSize);
            const Vec3 n = glm::normalize(Vec3(-dx, 1, -dz));
            m.normals.push_back(n);
            // The steepest of the four cells round the sample decides rock, so a cliff's edge is rock too.
            float steepest = 0;
            // The two bits of k pick the side in x and in z. Rises of 3 and 4 over cells of 5 give
            // slopes 0.6 and 0.8, together 1, or 45 degrees.
            for (int k = 0; k < 4; ++k) {
                const int c2 = c + (k & 1 ? 1 : -1), r2 = r + (k & 2 ? 1 : -1);
                if (c2 < 0 || c2 >= cols || r2 < 0 || r2 >= rows) continue;
                const float gx = std::fabs(h(c2, r) - y) / field.cellSize,
                            gz = std::fabs(h(c, r2) - y) / field.cellSize;
                steepest = std::max(steepest, std::sqrt(gx * gx + gz * gz));
            }
            const float slope = std::atan(steepest) * 180 / Pi;
            Color colour = Mix(palette.low, palette.high, Clamp01((y - palette.lowHeight) / span));
            // The blend spans twelve degrees: for a rockSlope of 35 it begins at 29, is half rock
            // at 35 and all rock from 41.
            colour = Mix(colour, palette.rock, SmoothStep(palette.rockSlope - 6, palette.rockSlope + 6, slope));
            const auto cell = static_cast<std::uint32_t>(r * cols + c);
            // Varies brightness between 0.95 and 1.05 by vertex index, so the mottling is the same
            // on each build but shifts if the column count changes.
            colour = Scale(colour, 0.95f + 0.1f * static_cast<float>(Hash(cell) >> 8) / 16777216.0f);
            m.colours.push_back(colour);
            m.uvs.push_back(covered ? field.cover[cell] : Vec2(0));
        }
    m.indices.reserve(static_cast<std::size_t>(cols - 1) * static_cast<std::size_t>(rows - 1) * 6);
    // Lower edges count as inside and upper ones do not, so a middle on the border of two
    // adjoining rectangles belongs to just one. Only triangles are dropped: the vertices stay, and
    // HeightAt still answers over a hole.
    auto holed = [&](int c, int r) {
        const float x = field.origin.x + (static_cast<float>(c) + 0.5f) * field.cellSize,
                    z = field.origin.z + (static_cast<float>(r) + 0.5f) * field.cellSize;
        for (const Vec4& hole : field.holes)
            if (x >= hole.x && x < hole.z && z >= hole.y && z < hole.w) return true;
        return false;
    };
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            if (!field.holes.empty() && holed(c, r)) continue;
            const auto i00 = static_cast<std::uint32_t>(r * cols + c), i10 = i00 + 1;
            const auto i01 = i00 + static_cast<std::uint32_t>(cols), i11 = i01 + 1;
            // The cell's diagonal runs from (c, r) to (c + 1, r + 1), as HeightAt splits it.
            m.indices.insert(m.indices.end(), {i00, i01, i11, i00, i11, i10});
        }
    return m;
}

MeshData MeshBuilder::ConiferTree(const TreeStyle& style)
{
    const int tiers = std::clamp(style.tiers, 1, 4);
    const float trunkHeight = style.height * 0.32f;
    MeshData tree = Cylinder(style.radius * 0.12f, trunkHeight, std::max(style.segments - 1, 3), style.trunk);
    const float foliageBase = trunkHeight * 0.7f;
    const float foliageHeight = style.height - foliageBase;
    // Tiers start 0.55 of a tier apart, so n of them reach 0.55 * (n - 1) + 1 tier heights, and
    // the top one ends exactly at style.height. For height 8 and 3 tiers: 6.208 / 2.1 = 2.956
    // each, the last from 5.044 to 8.
    const float tierHeight = foliageHeight / (0.55f * static_cast<float>(tiers) + 0.45f);
    for (int i = 0; i < tiers; ++i) {
        // Runs from 0 at the lowest tier to 1 at the top; a single tier counts as the top one,
        // with its colour and narrower radius.
        const float t = tiers == 1 ? 1.0f : static_cast<float>(i) / static_cast<float>(tiers - 1);
        const float y = foliageBase + static_cast<float>(i) * tierHeight * 0.55f;
        const float radius = style.radius * (1.0f - 0.32f * t);
        MeshData cone = Cone(radius, tierHeight, style.segments, Mix(style.foliage, style.foliageTip, t));
        // Turn each tier a little so the facets do not line up.
        tree.Append(cone,
                    glm::rotate(glm::translate(Mat4(1), Vec3(0, y, 0)), 0.9f * static_cast<float>(i), Vec3(0, 1, 0)));
    }
    tree.Facet();
    return tree;
}

MeshData MeshBuilder::DeciduousTree(const TreeStyle& style, std::uint32_t seed)
{
    const float trunkHeight = style.height * 0.45f;
    MeshData tree = Cylinder(style.radius * 0.13f, trunkHeight, std::max(style.segments - 1, 3), style.trunk);
    MeshData crown = Sphere(style.radius, std::max(style.segments, 5), 5);
    // Scales each vertex by 0.85 to 1.15. Copies at seams and between bands hash the same
    // position, so the crown stays closed; this must come before the crown is moved.
    for (Vec3& p : crown.positions) p *= 0.85f + 0.3f * HashPoint(p, seed);
    // Recoloured by the displaced height: y = -radius gives 0, y = radius / 2 gives 0.75, and
    // bumps beyond the radius are clamped.
    crown.colours.clear();
    for (const Vec3& p : crown.positions)
        crown.colours.push_back(Mix(style.foliage, style.foliageTip, Clamp01(p.y / style.radius * 0.5f + 0.5f)));
    tree.Append(crown, glm::translate(Mat4(1), Vec3(0, style.height - style.radius, 0)));
    tree.Facet();
    return tree;
}

MeshData MeshBuilder::Rock(float radius, std::uint32_t seed, Color colour)
{
    MeshData rock = Sphere(radius, 7, 5, colour);
    for (Vec3& p : rock.positions) {
        // Hashed from the round shape before flattening, so coincident vertices stay together
        // through both steps.
        p *= 0.75f + 0.45f * HashPoint(p, seed);
        p.y *= 0.65f;
    }
    // Must precede the colouring, which reads one normal per face: upward faces reach 1.1 times
    // the colour, while upright and downward ones stay at 0.85.
    rock.Facet();
    for (std::size_t i = 0; i < rock.colours.size(); ++i)
        rock.colours[i] = Scale(colour, 0.85f + 0.25f * std::max(rock.normals[i].y, 0.0f));
    return rock;
}
