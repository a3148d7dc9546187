/*
 * Bakes geometry within the test process and checks the resulting tiles: their grid positions, the
 * clearance round a trunk, the slope limit, equal output for any thread count tried, and the
 * refusal of bad input. The clearance and slope tests load the tiles into a NavMesh and sample
 * points, as a user of the mesh would. Ready pieces come from the shared world, while tests that
 * need other geometry build their own.
 */
#include "NavTestWorld.h"

#include <gmock/gmock.h>

using namespace navtest;

TEST(NavBaker, BakesOneTilePerGridCellOfThePiece)
{
    const World& w = SharedWorld();
    ASSERT_EQ(w.a.tiles.size(), 2u);
    EXPECT_EQ(w.a.tiles[0].x, 0);
    EXPECT_EQ(w.a.tiles[1].x, 1);
    ASSERT_EQ(w.b.tiles.size(), 2u);
    // x is a place in the common grid, not an index within the piece: b carries on at 2, so both
    // pieces fit into one mesh without overlapping.
    EXPECT_EQ(w.b.tiles[0].x, 2);
    EXPECT_EQ(w.b.tiles[1].x, 3);
    for (const NavTile& t : w.a.tiles) EXPECT_EQ(t.y, 0);
    EXPECT_FLOAT_EQ(w.a.tileSize, 62.5f);
}

TEST(NavBaker, TrunkIsCarvedWithTheAgentsClearance)
{
    NavMesh mesh;
    ASSERT_NE(mesh.AddTiles(SharedWorld().a), 0);
    Vec3 p;
    // A search this wide reaches just to the bark, so a hit would mean walkable mesh inside the
    // trunk.
    EXPECT_FALSE(mesh.SamplePosition(kTrunk, kTrunkRadius, NavAllAreas, &p));
    ASSERT_TRUE(mesh.SamplePosition(kTrunk, 10, NavAllAreas, &p));
    // Measured in the ground plane, so that a height difference does not count as clearance.
    const float clearance = glm::distance(Vec2(p.x, p.z), Vec2(kTrunk.x, kTrunk.z));
    EXPECT_NEAR(clearance, kTrunkRadius + 0.5f, 0.45f);  // a cell and the outline's simplification
}

TEST(NavBaker, SameTilesWhateverTheThreadCount)
{
    NavGeometry g;
    AddFlatGround(g, kPieceA);
    // The trunks run from x = 3 to 3 + 39 * 3 = 120 and from z = 10 to 46, which gives both tiles
    // of the piece work to do.
    for (int i = 0; i < 40; ++i) g.AddCylinder({3.0f + i * 3.0f, 1, 10.0f + (i % 7) * 6.0f}, 0.4f, 2);
    NavBakeSettings one, many;
    one.threads = 1;
    many.threads = 4;
    // Comparing serialized data also covers tile order, which must not depend on which thread
    // finishes first.
    EXPECT_EQ(Bake(g, kPieceA, one).Serialize(), Bake(g, kPieceA, many).Serialize());
}

// A ramp from (0, 0, z) rising along x; its far end is well inside the tile.
TEST(NavBaker, SlopesSteeperThanTheLimitAreNotWalkable)
{
    struct Case {
        float degrees;
        bool reversedWinding;
        bool walkable;
    };
    const Case cases[] = {{30, false, true}, {30, true, true}, {60, false, false}, {60, true, false}};
    const NavRect tile{0, 0, 62.5f, 62.5f};
    for (const Case& c : cases) {
        // Height gained over the 20 m run: about 11.5 m at 30 degrees and 34.6 m at 60.
        const float rise = std::tan(glm::radians(c.degrees)) * 20;
        Vec3 q[4] = {{20, 0, 20}, {20, 0, 40}, {40, rise, 40}, {40, rise, 20}};
        // Swapping two opposite corners keeps the same surface but turns its winding round, which
        // must not affect walkability.
        if (c.reversedWinding) std::swap(q[1], q[3]);
        NavGeometry g;
        g.AddQuad(q[0], q[1], q[2], q[3], NavAreaGround);
        NavMesh mesh;
        mesh.AddTiles(Bake(g, tile));
        const Vec3 middle(30, rise / 2, 30);
        EXPECT_EQ(mesh.SamplePosition(middle, 0.5f, NavAllAreas, nullptr), c.walkable)
            << c.degrees << " degrees, reversed " << c.reversedWinding;
    }
}

TEST(NavBaker, RefusesBadBoundsAndGeometry)
{
    struct Case {
        const char* name;
        NavRect bounds;
        int badIndex;  // -1: none
        uint8_t area;
        const char* message;
    };
    // 100 is not a multiple of the 62.5 m tile, and the empty bounds start and end at the same x.
    const Case cases[] = {
        {"bounds off the grid", {0, 0, 100, 62.5f}, -1, NavAreaGround, "tile grid"},
        {"empty bounds", {62.5f, 0, 62.5f, 62.5f}, -1, NavAreaGround, "tile grid"},
        {"index out of range", kPieceA, 99, NavAreaGround, "out of range"},
        {"area out of range", kPieceA, -1, 40, "area id"},
    };
    for (const Case& c : cases) {
        NavGeometry g;
        AddFlatGround(g, kPieceA);
        g.areas[0] = c.area;
        if (c.badIndex >= 0) g.indices[1] = c.badIndex;
        NavTileSet out;
        std::string error;
        EXPECT_FALSE(NavBaker().Bake(g, c.bounds, out, error)) << c.name;
        EXPECT_THAT(error, testing::HasSubstr(c.message)) << c.name;
        // A failed bake must hand back no tiles, not a partial set.
        EXPECT_TRUE(out.tiles.empty()) << c.name;
    }
}
