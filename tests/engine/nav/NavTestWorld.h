#pragma once
// Small baked pieces shared by the navigation tests: two flat neighbours, a trunk and a road in the first.

#include "engine/nav/NavBaker.h"
#include "engine/nav/NavMesh.h"

#include <gtest/gtest.h>

namespace navtest {

// Ground at y = 0 over a rectangle, reaching past it as far as a piece's geometry must.
inline void AddFlatGround(NavGeometry& g, NavRect r, float margin = 4.0f)
{
    g.AddQuad({r.minX - margin, 0, r.minZ - margin}, {r.minX - margin, 0, r.maxZ + margin},
              {r.maxX + margin, 0, r.maxZ + margin}, {r.maxX + margin, 0, r.minZ - margin}, NavAreaGround);
}

inline NavTileSet Bake(const NavGeometry& g, NavRect bounds, NavBakeSettings settings = {})
{
    NavTileSet tiles;
    std::string error;
    EXPECT_TRUE(NavBaker(settings).Bake(g, bounds, tiles, error)) << error;
    return tiles;
}

constexpr NavRect kPieceA{0, 0, 125, 62.5f};    // two tiles
constexpr NavRect kPieceB{125, 0, 250, 62.5f};  // its neighbour in +x
constexpr Vec3 kTrunk{40, 0, 31.25f};           // base of a trunk in piece A
constexpr float kTrunkRadius = 3.0f;
constexpr float kRoadMinX = 90, kRoadMaxX = 94;  // a road strip across piece A, along z

struct World {
    NavTileSet a, b;
};

inline const World& SharedWorld()
{
    static const World world = [] {
        World w;
        NavGeometry ga;
        AddFlatGround(ga, kPieceA);
        ga.AddCylinder(kTrunk + Vec3(0, 2, 0), kTrunkRadius, 4);
        ga.AddQuad({kRoadMinX, 0.05f, -4}, {kRoadMinX, 0.05f, 66.5f}, {kRoadMaxX, 0.05f, 66.5f}, {kRoadMaxX, 0.05f, -4},
                   NavAreaRoad);
        w.a = Bake(ga, kPieceA);
        NavGeometry gb;
        AddFlatGround(gb, kPieceB);
        w.b = Bake(gb, kPieceB);
        return w;
    }();
    return world;
}

}  // namespace navtest
