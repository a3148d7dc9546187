#include "engine/render/MeshLod.h"
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

bool Inside(const Aabb& inner, const Aabb& outer, float slack)
{
    return glm::all(glm::greaterThanEqual(inner.min, outer.min - slack)) &&
           glm::all(glm::lessThanEqual(inner.max, outer.max + slack));
}

// Every face as its corners' places and its colour, the corners turned to start at the least, sorted:
// the same list means the same surface drawn, whatever the order of faces and vertices.
std::vector<std::array<float, 13>> Faces(const MeshData& m)
{
    std::vector<std::array<float, 13>> faces;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        std::array<Vec3, 3> p = {m.positions[m.indices[t]], m.positions[m.indices[t + 1]],
                                 m.positions[m.indices[t + 2]]};
        auto less = [](Vec3 a, Vec3 b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); };
        std::rotate(p.begin(), std::min_element(p.begin(), p.end(), less), p.end());
        const Color c = m.colours.empty() ? Color{} : m.colours[m.indices[t + 2]];
        faces.push_back({p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z, c.r, c.g, c.b, c.a});
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

// A forest's kinds, drawn farther away: each level has clearly fewer triangles than the one nearer,
// stays inside the mesh's bounds, is drawn flat as the mesh is, and keeps to the mesh's colours.
TEST(MeshLod, TheLevelsOfEachKindAreCheaperAndKeepItsShapeAndColours)
{
    TreeStyle spruce;
    spruce.height = 11, spruce.radius = 2.6f, spruce.tiers = 3, spruce.segments = 7;
    const struct {
        const char* name;
        MeshData mesh;
        int levels;  // how many of the two are worth making
    } cases[] = {
        {"spruce", MeshBuilder::ConiferTree(spruce), 2},
        {"broadleaf", MeshBuilder::DeciduousTree({}, 3), 1},
        {"rock", MeshBuilder::Rock(1.5f, 5, {0.5f, 0.5f, 0.5f, 1}), 1},
    };
    for (const auto& c : cases) {
        const auto mesh = std::make_shared<const MeshData>(c.mesh);
        const auto levels = MeshLod::Levels(mesh);
        ASSERT_EQ(levels.size(), 2u) << c.name;
        EXPECT_EQ(levels, MeshLod::Levels(mesh)) << c.name << ": made once and shared";
        const Aabb bounds = mesh->Bounds();
        Color low{1, 1, 1, 1}, high{0, 0, 0, 0};
        for (const Color& k : mesh->colours)
            low = {std::min(low.r, k.r), std::min(low.g, k.g), std::min(low.b, k.b), 1},
            high = {std::max(high.r, k.r), std::max(high.g, k.g), std::max(high.b, k.b), 1};
        std::size_t nearer = mesh->TriangleCount();
        int made = 0;
        for (const auto& level : levels) {
            if (!level) continue;
            ++made;
            std::string why;
            EXPECT_TRUE(level->Validate(&why)) << c.name << ": " << why;
            EXPECT_LE(float(level->TriangleCount()), 0.75f * float(nearer)) << c.name;
            EXPECT_TRUE(Inside(level->Bounds(), bounds, 0.01f * glm::length(bounds.Size()))) << c.name;
            EXPECT_EQ(level->positions.size(), level->indices.size()) << c.name << ": drawn flat";
            for (const Color& k : level->colours)
                EXPECT_TRUE(k.r >= low.r - 1e-4f && k.r <= high.r + 1e-4f && k.g >= low.g - 1e-4f &&
                            k.g <= high.g + 1e-4f && k.b >= low.b - 1e-4f && k.b <= high.b + 1e-4f)
                    << c.name << ": a colour the mesh has no part of";
            nearer = level->TriangleCount();
        }
        EXPECT_EQ(made, c.levels) << c.name;
        if (levels[1]) {
            EXPECT_LE(levels[1]->TriangleCount(), 26u) << c.name << ": a stand-in of a few triangles";
        }
    }
}

// The stand-in of a tree keeps its trunk on the ground and its crown up where the crown is, in their colours.
TEST(MeshLod, AStandInKeepsTheTrunkOnTheGroundUnderTheCrown)
{
    TreeStyle style;
    style.trunk = {0.4f, 0.25f, 0.1f, 1};
    style.foliage = style.foliageTip = {0.1f, 0.5f, 0.1f, 1};
    const MeshData tree = MeshBuilder::DeciduousTree(style, 2);
    const MeshData standIn = MeshLod::StandIn(tree, 6);
    EXPECT_NEAR(standIn.Bounds().min.y, tree.Bounds().min.y, 1e-4f);
    EXPECT_NEAR(standIn.Bounds().max.y, tree.Bounds().max.y, 1e-4f);
    int bark = 0, leaves = 0;
    for (std::size_t i = 0; i < standIn.positions.size(); ++i) {
        const bool brown = standIn.colours[i].r > standIn.colours[i].g;
        if (standIn.positions[i].y < 1) bark += brown, leaves += !brown;
        if (standIn.positions[i].y > style.height - 0.5f) {
            EXPECT_FALSE(brown) << "bark at the top";
        }
    }
    EXPECT_GT(bark, 0);
    EXPECT_EQ(leaves, 0) << "leaves at the foot";
}

float MissesPerTriangle(const MeshData& m)
{
    return meshopt_analyzeVertexCache(m.indices.data(), m.indices.size(), m.positions.size(), 16, 0, 0).acmr;
}

// Reordered for the GPU, a mesh draws the same faces; a smooth mesh whose faces came shuffled misses
// the vertex cache far less.
TEST(MeshLod, OptimisingForTheGpuKeepsEveryFaceAndMissesTheCacheLess)
{
    MeshData ball = MeshBuilder::Sphere(1, 24, 16, {0.3f, 0.6f, 0.2f, 1});
    std::vector<std::array<std::uint32_t, 3>> faces;
    for (std::size_t t = 0; t < ball.indices.size(); t += 3)
        faces.push_back({ball.indices[t], ball.indices[t + 1], ball.indices[t + 2]});
    std::shuffle(faces.begin(), faces.end(), std::mt19937(7));
    ball.indices.clear();
    for (const auto& f : faces) ball.indices.insert(ball.indices.end(), f.begin(), f.end());
    const auto before = Faces(ball);
    const float shuffled = MissesPerTriangle(ball);
    MeshLod::OptimiseForGpu(ball);
    EXPECT_EQ(Faces(ball), before);
    EXPECT_LT(MissesPerTriangle(ball), 0.5f * shuffled);

    MeshData tree = MeshBuilder::ConiferTree();
    const auto flatBefore = Faces(tree);
    MeshLod::OptimiseForGpu(tree);
    EXPECT_EQ(Faces(tree), flatBefore);
    EXPECT_EQ(tree.positions.size(), tree.indices.size()) << "still drawn flat";
}

}  // namespace
