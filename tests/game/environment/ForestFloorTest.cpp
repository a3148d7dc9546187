#include "game/environment/ForestFloor.h"

#include "GameFixture.h"

#include "engine/data/TerrainData.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/RenderSpace.h"
#include "engine/render/TerrainRenderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <tuple>

namespace {

// Flat ground at height 5: a road along x = 0 (nearness 1 within 3 m), open ground for x < 0 and
// full forest for x > 0; nothing past x = 40.
bool TestGround(Vec2 p, float& height, Vec2& cover)
{
    if (p.x > 40) return false;
    height = 5;
    cover = Vec2(p.x > 0 ? 1.0f : 0.0f, std::fabs(p.x) < 3 ? 1.0f : 0.0f);
    return true;
}

int CountIn(const ForestFloor::Places& places, float x0, float x1)
{
    int n = 0;
    for (const auto& kind : places)
        for (const Mat4& m : kind) n += m[3].x >= x0 && m[3].x < x1;
    return n;
}

}  // namespace

TEST(ForestFloor, CoverStaysOffRoadsThickensUnderTreesAndEndsAtItsRadius)
{
    ForestFloor::Places places;
    const Vec2 centre(0, 0);
    const float radius = 25;
    ForestFloor::Scatter(centre, radius, TestGround, places);
    EXPECT_EQ(CountIn(places, -3, 3), 0);                               // the road and its edges
    EXPECT_GT(CountIn(places, 5, 20), CountIn(places, -20, -5) * 1.3);  // thicker under the trees
    EXPECT_GT(CountIn(places, -20, -5), 100);                           // and open ground is still covered
    EXPECT_TRUE(places[ForestFloor::Fern].size() > 0 && places[ForestFloor::Needles].size() > 0);
    for (const auto& kind : places)
        for (const Mat4& m : kind) {
            const float d = glm::length(Vec2(m[3].x, m[3].z) - centre);
            EXPECT_LE(d, radius);
            EXPECT_NEAR(m[3].y, 5 - 0.02f, 1e-4f);  // on the ground
            // Shrinking away towards the edge instead of stopping at a hard line.
            if (d > radius * 0.97f) {
                EXPECT_LT(glm::length(Vec3(m[0])), 0.2f);
            }
        }
    ForestFloor::Scatter(centre, 0, TestGround, places);
    for (const auto& kind : places) EXPECT_TRUE(kind.empty());
}

// A spot keeps what grows on it when the view moves, so nothing pops as the player walks.
TEST(ForestFloor, TheSameSpotGrowsTheSameThingWhereverTheViewIs)
{
    ForestFloor::Places a, b;
    ForestFloor::Scatter(Vec2(-10, 0), 15, TestGround, a);
    ForestFloor::Scatter(Vec2(-8, 1), 15, TestGround, b);
    std::set<std::tuple<int, int, int>> inB;
    for (int k = 0; k < ForestFloor::KindCount; ++k)
        for (const Mat4& m : b[k]) inB.insert({k, int(std::lround(m[3].x * 1000)), int(std::lround(m[3].z * 1000))});
    int shared = 0;
    for (int k = 0; k < ForestFloor::KindCount; ++k)
        for (const Mat4& m : a[k]) {
            if (glm::length(Vec2(m[3].x + 8, m[3].z - 1)) > 9) continue;  // well inside both
            EXPECT_TRUE(inB.count({k, int(std::lround(m[3].x * 1000)), int(std::lround(m[3].z * 1000))}));
            ++shared;
        }
    EXPECT_GT(shared, 50);
}

// Nothing but flat litter grows within the cleared ring round what stands (each thing by its own
// reach), and each one within the radius lies on a moss cushion at the ground, whatever it stands
// in: open grass, the forest, or near the edge.
TEST(ForestFloor, WhatStandsIsKeptClearOfTallThingsAndLiesOnMoss)
{
    const std::vector<Vec2> standing = {{-10, 4}, {-9.6f, 4.3f}, {12, -6}, {14, 8}, {30, 30}};  // the last outside
    ForestFloor::Places places;
    ForestFloor::Scatter(Vec2(0, 0), 25, TestGround, places, standing);
    for (int k = 0; k < ForestFloor::KindCount; ++k) {
        const auto kind = static_cast<ForestFloor::Kind>(k);
        if (ForestFloor::Reach(kind) == 0) continue;
        for (const Mat4& m : places[k])
            for (const Vec2& s : standing) {
                const float size = glm::length(Vec3(m[0]));
                const float edge = glm::length(Vec2(m[3].x, m[3].z) - s) - ForestFloor::Reach(kind) * size;
                EXPECT_GE(edge, ForestFloor::kClear) << "kind " << k << " at " << m[3].x << ", " << m[3].z;
            }
    }
    ASSERT_EQ(places[ForestFloor::Moss].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Mat4& m = places[ForestFloor::Moss][i];
        EXPECT_NEAR(glm::length(Vec2(m[3].x, m[3].z) - standing[i]), 0, 1e-4f);
        EXPECT_NEAR(m[3].y, 5, 0.02f);
        EXPECT_GT(glm::length(Vec3(m[0])), 0.5f) << "full size well inside the radius";
    }
    // The clearing is only round what stands: the same ground without it grows tall things there.
    ForestFloor::Scatter(Vec2(0, 0), 25, TestGround, places);
    EXPECT_TRUE(places[ForestFloor::Moss].empty());
    int nearFirst = 0;
    for (int k : {ForestFloor::Grass, ForestFloor::Fern, ForestFloor::Twig, ForestFloor::Stone})
        for (const Mat4& m : places[k]) nearFirst += glm::length(Vec2(m[3].x, m[3].z) - standing[0]) < 1;
    EXPECT_GT(nearFirst, 0);
}

// The floor round a camera on flat, wooded ground: a step deals again on the worker, and what the
// batches draw in the end is the new deal, each kind in its culling cells, and nothing of the old.
TEST_F(GameTest, AStepsNewFloorIsDealtAndTakenInWhole)
{
    auto data = std::make_shared<TerrainData>();
    data->rows = data->cols = 101;
    data->origin = Vec3(-50, 0, -50);
    data->heights.assign(101 * 101, 0);
    data->cover.assign(101 * 101 * 2, 0);
    for (std::size_t i = 0; i < data->cover.size(); i += 2) data->cover[i] = 255;  // forest, no road
    GameObject::Create("Terrain")->AddComponent<TerrainRenderer>()->terrainData = data;
    GameObject* eye = GameObject::Create("Camera");
    eye->tag = "MainCamera";
    eye->transform().SetPosition({0, 1.7f, 0});
    eye->AddComponent<CameraComponent>();
    const float radiusWas = GraphicsQuality::coverDistance;
    GraphicsQuality::coverDistance = 30;
    auto* floor = GameObject::Create("Floor")->AddComponent<ForestFloor>();

    const ForestFloor::Ground ground = [&data](Vec2 p, float& height, Vec2& cover) {
        height = data->HeightAt(p.x, p.y);
        cover = data->CoverAt(p.x, p.y);
        return true;
    };
    auto expectDealtAt = [&](Vec2 centre) {
        // The worker's deal, then a kind a frame: frames until it is all in, however long the worker takes.
        Frames(1);
        for (int i = 0; i < 5000 && floor->Dealing(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Frames(1);
        }
        EXPECT_FALSE(floor->Dealing());
        ForestFloor::Places places;
        ForestFloor::Scatter(centre, 30, ground, places);
        int total = 0;
        for (int k = 0; k < ForestFloor::KindCount; ++k) {
            const auto& kind = places[static_cast<std::size_t>(k)];
            std::set<std::pair<long, long>> cells;
            for (const Mat4& m : kind) cells.insert(BatchCell(RenderSpace::Matrix(m), 8));
            const BatchId batch = floor->BatchOf(static_cast<ForestFloor::Kind>(k));
            EXPECT_EQ(Graphics::renderer().BatchInstanceCount(batch), static_cast<int>(kind.size())) << "kind " << k;
            EXPECT_EQ(Graphics::renderer().BatchChunkCount(batch), static_cast<int>(cells.size())) << "kind " << k;
            total += static_cast<int>(kind.size());
        }
        EXPECT_EQ(floor->InstanceCount(), total);
        return total;
    };
    EXPECT_GT(expectDealtAt({0, 0}), 2000);
    eye->transform().SetPosition({3, 1.7f, 0});
    expectDealtAt({3, 0});
    GraphicsQuality::coverDistance = radiusWas;
}
