/*
 * Builds meshes from fixed inputs and checks them as plain numbers, with no window or GPU. The
 * Meshes table holds one builder call per row with what is expected of it, and two tests run over
 * every row, one for vertex data and one for closure and volume. Closed and SignedVolume do the
 * geometry: the first pairs edges by welded position, the second sums tetrahedra, which gives a
 * true volume only when the surface is closed. The other tests cover the lathe, terrain lookup and
 * colours, faceting and appending, and the ground picture's tiling.
 */
#include "engine/render/MeshBuilder.h"
#include "engine/render/GroundTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace {

constexpr float Pi = 3.14159265f;

using Key = std::tuple<long, long, long>;
// Positions are rounded to steps of 0.0001, so 0.15 becomes 1500. Vertices repeated at one place
// to carry different normals or colours then share a key, which comparing their indices would
// miss.
Key Weld(Vec3 p) { return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; }

// Every edge, by welded positions, is used once in each direction: the surface is closed and consistently wound.
bool Closed(const MeshData& m, std::string* why)
{
    // The key is an ordered pair, so an edge from a to b and one from b to a are counted apart.
    std::map<std::pair<Key, Key>, int> directed;
    for (std::size_t i = 0; i < m.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            // The modulo joins the third corner back to the first, giving the edges 0-1, 1-2 and
            // 2-0.
            const Key a = Weld(m.positions[m.indices[i + k]]), b = Weld(m.positions[m.indices[i + (k + 1) % 3]]);
            // An edge whose ends weld together is its own reverse. Two of them at one place would
            // count as 2 and fail a surface that is closed.
            if (a == b) continue;
            directed[{a, b}]++;
        }
    for (const auto& [edge, count] : directed) {
        auto back = directed.find({edge.second, edge.first});
        // A count above 1 means two faces run the same way along an edge, so one is flipped or
        // doubled. A missing reverse means a border with a face on one side only.
        if (count != 1 || back == directed.end() || back->second != 1) {
            *why = "edge used " + std::to_string(count) + " times, its reverse " +
                   std::to_string(back == directed.end() ? 0 : back->second);
            return false;
        }
    }
    return true;
}

// Positive for a closed surface wound counter-clockwise from outside.
float SignedVolume(const MeshData& m)
{
    // Each triangle forms a tetrahedron with the origin whose signed volume is a sixth of this
    // triple product. Over a closed surface the parts outside the solid cancel, so the 2 by 3 by 4
    // box sums to 144 and gives 24.
    double v = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3)
        v += glm::dot(m.positions[m.indices[i]],
                      glm::cross(m.positions[m.indices[i + 1]], m.positions[m.indices[i + 2]]));
    return static_cast<float>(v / 6);
}

struct Built {
    const char* name;
    std::function<MeshData()> make;
    // Checked both ways: a mesh marked false must be found open, not merely left unchecked.
    bool closed;
    float volume;  // expected, 0 when not checked
};

// Points are radius and height, from the bottom up. Both ends lie on the axis, which is what
// closes the lathe. The point at radius 0.14 is there twice, so the checks below also prove that a
// repeated point leaves no degenerate triangle.
const Vec2 CapProfile[] = {{0, 0.17f},     {0.14f, 0.17f}, {0.14f, 0.17f}, {0.15f, 0.2f},
                           {0.12f, 0.26f}, {0.06f, 0.3f},  {0, 0.31f}};
// The radius never reaches 0, so both rims stay open.
const Vec2 OpenTube[] = {{1, 0}, {1, 2}};

Heightfield Hills()
{
    Heightfield h;
    h.columns = 9;
    h.rows = 7;
    h.cellSize = 2;
    h.origin = {-8, 1, -6};
    // Samples go in row by row with the column running fastest, the order in which the vertex
    // colours are looked up in the terrain colour test.
    for (int r = 0; r < h.rows; ++r)
        for (int c = 0; c < h.columns; ++c)
            h.heights.push_back(std::sin(static_cast<float>(c) * 0.9f) * 2 + static_cast<float>(r % 3) * 0.7f);
    return h;
}

// Volumes are those of the ideal curved shapes. A capsule's height includes its round ends: height
// 2 with radius 0.5 leaves a cylinder of length 1 plus one whole sphere.
const Built Meshes[] = {
    {"box",
     [] {
         return MeshBuilder::Box({2, 3, 4});
     },
     true, 24},
    {"quad",
     [] {
         return MeshBuilder::Quad({2, 1});
     },
     false, 0},
    {"sphere", [] { return MeshBuilder::Sphere(1.5f, 24, 16); }, true, 4.0f / 3 * Pi * 1.5f * 1.5f * 1.5f},
    {"cylinder", [] { return MeshBuilder::Cylinder(0.5f, 2, 32); }, true, Pi * 0.25f * 2},
    {"cone", [] { return MeshBuilder::Cone(1, 3, 32); }, true, Pi * 3 / 3},
    {"capsule", [] { return MeshBuilder::Capsule(0.5f, 2, 24, 8); }, true, Pi * 0.25f * 1 + 4.0f / 3 * Pi * 0.125f},
    {"lathe cap", [] { return MeshBuilder::Lathe(CapProfile, 12); }, true, 0},
    {"lathe faceted", [] { return MeshBuilder::Lathe(CapProfile, 7, {}, false); }, true, 0},
    {"terrain", [] { return MeshBuilder::Terrain(Hills()); }, false, 0},
    {"conifer", [] { return MeshBuilder::ConiferTree(); }, true, 0},
    {"broadleaf", [] { return MeshBuilder::DeciduousTree({}, 9); }, true, 0},
    {"rock", [] { return MeshBuilder::Rock(1, 4); }, true, 0},
};

TEST(MeshBuilder, EveryMeshIsWellFormed)
{
    for (const Built& b : Meshes) {
        const MeshData m = b.make();
        std::string why;
        // An ASSERT, so that a mesh with bad indices ends the test before the loops below use them
        // to read positions and normals.
        ASSERT_TRUE(m.Validate(&why)) << b.name << ": " << why;
        ASSERT_EQ(m.normals.size(), m.positions.size()) << b.name;
        ASSERT_EQ(m.colours.size(), m.positions.size()) << b.name;
        for (const Vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1, 1e-4f) << b.name;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3 a = m.positions[m.indices[i]], c1 = m.positions[m.indices[i + 1]],
                       c2 = m.positions[m.indices[i + 2]];
            const Vec3 face = glm::cross(c1 - a, c2 - a);
            // The cross product's length is twice the triangle's area. It has to be clear of zero
            // first, since a triangle without area has no direction to compare the normals with.
            ASSERT_GT(glm::length(face), 1e-7f) << b.name << ": degenerate triangle " << i / 3;
            // Shading normals lean the same way as the winding, or back-face culling would hide lit faces.
            for (int k = 0; k < 3; ++k)
                ASSERT_GT(glm::dot(face, m.normals[m.indices[i + k]]), 0)
                    << b.name << ": normal against the winding at triangle " << i / 3;
        }
    }
}

TEST(MeshBuilder, SolidsAreClosedWoundOutwardsAndOfTheRightSize)
{
    for (const Built& b : Meshes) {
        const MeshData m = b.make();
        std::string why;
        EXPECT_EQ(Closed(m, &why), b.closed) << b.name << ": " << why;
        if (b.closed) {
            EXPECT_GT(SignedVolume(m), 0) << b.name;
        }
        if (b.volume > 0) {
            // Flat facets cut inside the curve, so the volume comes out a little low. A regular
            // polygon of 32 sides has about 0.6% less area than its circle, well within the 3%
            // allowed.
            EXPECT_NEAR(SignedVolume(m), b.volume, b.volume * 0.03f) << b.name;
        }
    }
    std::string why;
    EXPECT_FALSE(Closed(MeshBuilder::Lathe(OpenTube, 8), &why));  // the check does tell an open lathe apart
}

TEST(MeshBuilder, LatheProfileRunsBottomToTopAroundY)
{
    const MeshData cap = MeshBuilder::Lathe(CapProfile, 12);
    const Aabb box = cap.Bounds();
    EXPECT_NEAR(box.min.y, 0.17f, 1e-5f);
    EXPECT_NEAR(box.max.y, 0.31f, 1e-5f);
    // Both sides can reach the full radius only because 12 segments is even, which puts vertices
    // opposite each other. An odd count such as 7 would fall short on one side.
    EXPECT_NEAR(box.max.x, 0.15f, 1e-5f);
    EXPECT_NEAR(box.min.x, -0.15f, 1e-5f);
    // The underside faces down, the dome faces up.
    for (std::size_t i = 0; i < cap.positions.size(); ++i) {
        const Vec3 p = cap.positions[i];
        // The profile has height 0.17 at the axis and at radius 0.14. The limit of 0.13 leaves out
        // the outer ring, where the side wall also starts and a normal need not point down.
        if (std::fabs(p.y - 0.17f) < 1e-5f && glm::length(Vec2(p.x, p.z)) < 0.13f) {
            EXPECT_LT(cap.normals[i].y, -0.99f);
        }
        if (std::fabs(p.y - 0.31f) < 1e-5f) {
            EXPECT_GT(cap.normals[i].y, 0.5f);
        }
    }
}

TEST(MeshBuilder, UnusableLatheProfilesSayWhy)
{
    const Vec2 one[] = {{1, 0}};
    // With radius 0 throughout, turning the profile sweeps only a line.
    const Vec2 onAxis[] = {{0, 0}, {0, 1}, {0, 2}};
    const Vec2 negative[] = {{0, 0}, {-1, 1}, {0, 2}};
    const Vec2 nan[] = {{0, 0}, {std::nanf(""), 1}};
    const struct {
        std::span<const Vec2> profile;
        int segments;
        const char* reason;
    } cases[] = {
        {one, 8, "at least two points"},
        {CapProfile, 2, "three segments"},
        {onAxis, 8, "encloses no surface"},
        {negative, 8, "negative radius"},
        {nan, 8, "non-finite"},
    };
    for (const auto& c : cases) {
        std::string why;
        const MeshData m = MeshBuilder::Lathe(c.profile, c.segments, {}, true, &why);
        // A refused profile gives an empty mesh along with its reason. The reason is matched in
        // part, so the words around it may change.
        EXPECT_TRUE(m.positions.empty()) << c.reason;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(MeshBuilder, TerrainHeightLookupMatchesTheDrawnTriangles)
{
    const Heightfield h = Hills();
    const MeshData m = MeshBuilder::Terrain(h);
    // 9 by 7 samples make 8 by 6 cells of two triangles each, 96 in all.
    ASSERT_EQ(m.TriangleCount(), static_cast<std::size_t>((h.columns - 1) * (h.rows - 1) * 2));
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        // A point inside each triangle, off its centre so both halves of a cell are told apart.
        const Vec3 p = a * 0.6f + b * 0.25f + c * 0.15f;
        // The weights add up to 1, so p lies in the triangle's own plane and its y is the height
        // drawn at that x and z.
        EXPECT_NEAR(h.HeightAt(p.x, p.z), p.y, 1e-4f);
        EXPECT_GT(m.normals[m.indices[i]].y, 0);
    }
    EXPECT_NEAR(h.HeightAt(-100, -100), h.origin.y + h.heights[0], 1e-5f);  // clamped at the edge
}

TEST(MeshBuilder, TerrainColoursFollowHeightAndSlope)
{
    Heightfield h;
    h.columns = 4;
    h.rows = 2;
    h.cellSize = 1;
    // Two equal rows of four columns, so the ground slopes along x only. Around column 2 it climbs
    // 20 over 2 units, about 84 degrees, while its height of 10 is only halfway up the palette's
    // range.
    h.heights = {0, 0, 10, 20, 0, 0, 10, 20};  // flat and low, then a cliff, then a high slope
    TerrainPalette p;
    p.lowHeight = 0;
    p.highHeight = 20;
    const MeshData m = MeshBuilder::Terrain(h, p);
    auto near = [](Color a, Color b, float tolerance) {
        return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance && std::fabs(a.b - b.b) < tolerance;
    };
    ASSERT_EQ(m.positions.size(), h.heights.size());  // one vertex a sample, in the heights' order
    EXPECT_TRUE(near(m.colours[0], p.low, 0.04f));    // flat and low
    EXPECT_TRUE(near(m.colours[2], p.rock, 0.04f));   // the cliff is rock whatever its height
}

TEST(MeshData, FacetAndAppendKeepTheShape)
{
    MeshData sphere = MeshBuilder::Sphere(1, 12, 8, {0.2f, 0.4f, 0.6f, 1});
    const float volume = SignedVolume(sphere);
    MeshData flat = sphere;
    flat.Facet();
    // Faceting gives every triangle corner a vertex of its own, so there are as many positions as
    // indices.
    EXPECT_EQ(flat.positions.size(), sphere.indices.size());
    EXPECT_NEAR(SignedVolume(flat), volume, 1e-4f);
    EXPECT_FLOAT_EQ(flat.colours[5].g, 0.4f);

    MeshData both = MeshBuilder::Box(Vec3(1));
    // Leaves the box without colours, so appending a coloured mesh has to fill in white for it
    // first to keep one colour a vertex.
    both.colours.clear();
    // The scale applies before the move, so the unit sphere grows to radius 2 and then spans 3 to
    // 7 along x. Its volume grows by 2 cubed, hence the factor 8 below.
    both.Append(sphere, glm::scale(glm::translate(Mat4(1), Vec3(5, 0, 0)), Vec3(2)));
    std::string why;
    ASSERT_TRUE(both.Validate(&why)) << why;
    EXPECT_NEAR(SignedVolume(both), 1 + 8 * volume, 1e-3f);
    EXPECT_FLOAT_EQ(both.colours[0].r, 1);  // filled in for the part that had none
    EXPECT_FLOAT_EQ(both.colours.back().b, 0.6f);
    EXPECT_NEAR(both.Bounds().max.x, 7, 1e-4f);
    // Scaling by 2 would stretch the normals as well if they were not brought back to unit length.
    for (const Vec3& n : both.normals) EXPECT_NEAR(glm::length(n), 1, 1e-4f);
}

}  // namespace

// The ground's detail repeats every few metres: its picture must run on across its own edges as it
// runs from texel to texel inside, or a seam shows on the ground at every repeat.
TEST(GroundTexture, TilesWithoutSeamsAndIsTheSameForTheSameSeed)
{
    const std::vector<std::uint8_t> a = GroundTexture::Generate(3);
    ASSERT_EQ(a.size(), std::size_t(GroundTexture::kSize) * GroundTexture::kSize * 4);
    EXPECT_EQ(a, GroundTexture::Generate(3));
    EXPECT_NE(a, GroundTexture::Generate(4));
    const int n = GroundTexture::kSize;
    // Rows follow one another with four bytes a texel, so at(1, 0, 2) reads byte 6.
    auto at = [&](int x, int y, int c) { return float(a[(std::size_t(y) * n + std::size_t(x)) * 4 + std::size_t(c)]); };
    for (int c = 0; c < 4; ++c) {
        double across = 0, inside = 0, mean = 0;
        for (int y = 0; y < n; ++y) {
            // Here y walks along both pairs of opposite edges, as a row for left against right and
            // as a column for top against bottom. Those texels become neighbours when the picture
            // repeats.
            across += std::fabs(at(n - 1, y, c) - at(0, y, c)) + std::fabs(at(y, n - 1, c) - at(y, 0, c));
            // The same two sums over neighbours in the middle give the usual step between texels
            // to compare with.
            inside +=
                std::fabs(at(n / 2, y, c) - at(n / 2 - 1, y, c)) + std::fabs(at(y, n / 2, c) - at(y, n / 2 - 1, c));
            for (int x = 0; x < n; ++x) mean += at(x, y, c);
        }
        // The comparison is strict, so a channel that is constant fails too: both sums would be 0.
        EXPECT_LT(across, inside * 1.5) << "channel " << c;
        EXPECT_NEAR(mean / (double(n) * n), 127.5, 20) << "channel " << c;
    }
}
