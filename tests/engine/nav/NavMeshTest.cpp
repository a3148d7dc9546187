/*
 * Checks nearest-point queries, path finding and the adding and removing of tile sets on a baked
 * navigation mesh. Most tests take the two neighbouring pieces of a shared world, each baked to
 * two tiles, and put them into a mesh of their own, so only the baked data is shared. Adding a set
 * returns a handle that later removes it, with 0 for a refused set. The hill test compares the
 * engine's answers with a separate exhaustive search over the mesh's triangles.
 */
#include "NavTestWorld.h"

#include "engine/core/Log.h"

#include "DetourNavMesh.h"

#include <algorithm>
#include <random>

using namespace navtest;

namespace {

constexpr uint32_t kGround = NavAreaBit(NavAreaGround);
constexpr uint32_t kRoad = NavAreaBit(NavAreaRoad);

}  // namespace

TEST(NavMesh, SamplePositionWithinRadiusAndAreaMask)
{
    NavMesh mesh;
    ASSERT_NE(mesh.AddTiles(SharedWorld().a), 0);
    struct Case {
        const char* name;
        Vec3 point;
        float radius;
        uint32_t mask;
        bool found;
        Vec3 expected;  // when found
        float tolerance;
    };
    const float roadY = 0.05f;
    // The radius is a distance in space, not only across the ground. From a height of 125 the
    // ground at 0 is out of reach of a radius of 100, while from 95 it is within it. The mask
    // counts before the distance does: over the road, a ground-only query has to reach the road's
    // edge.
    const Case cases[] = {
        {"just above the ground", {20, 1, 20}, 2, NavAllAreas, true, {20, 0, 20}, 0.2f},
        {"too high above it", {20, 3, 20}, 2, NavAllAreas, false, {}, 0},
        // Off the piece's edge at z = 0: inside the query box, but 2.12 away.
        {"box corner beyond the radius", {20, 1.5f, -1.5f}, 2, NavAllAreas, false, {}, 0},
        {"box corner within the radius", {20, 1.5f, -1.5f}, 2.2f, NavAllAreas, true, {20, 0, 0}, 0.2f},
        {"road, any area", {92, 0.5f, 30}, 1, NavAllAreas, true, {92, roadY, 30}, 0.2f},
        {"road, roads only", {92, 0.5f, 30}, 1, kRoad, true, {92, roadY, 30}, 0.2f},
        {"road, ground only, too near", {92, 0.5f, 30}, 1, kGround, false, {}, 0},
        {"road, ground only, to its edge", {91, 0.5f, 30}, 3, kGround, true, {kRoadMinX, 0, 30}, 0.45f},
        {"ground, roads only, too far", {60, 0.5f, 30}, 20, kRoad, false, {}, 0},
        {"ground, roads only, reaching the road", {60, 0.5f, 30}, 40, kRoad, true, {kRoadMinX, roadY, 30}, 0.45f},
        {"empty mask", {20, 0.5f, 20}, 5, 0, false, {}, 0},
        {"off the loaded tiles", {400, 0, 20}, 50, NavAllAreas, false, {}, 0},
        {"mushroom query from high up", {20, 125, 20}, 100, kGround, false, {}, 0},
        {"spawner query from high up", {20, 95, 20}, 100, kGround, true, {20, 0, 20}, 0.2f},
        {"negative radius", {20, 0, 20}, -1, NavAllAreas, false, {}, 0},
        {"not a number", {NAN, 0, 20}, 5, NavAllAreas, false, {}, 0},
    };
    for (const Case& c : cases) {
        // A value far from all expected points, so a query that returns true without writing its
        // result fails the checks below.
        Vec3 p(-1000);
        EXPECT_EQ(mesh.SamplePosition(c.point, c.radius, c.mask, &p), c.found) << c.name;
        if (c.found) {
            EXPECT_NEAR(p.x, c.expected.x, c.tolerance) << c.name;
            EXPECT_NEAR(p.y, c.expected.y, 0.1f) << c.name;  // the voxels' rounding, centred
            EXPECT_NEAR(p.z, c.expected.z, c.tolerance) << c.name;
            // The looser tolerances above allow for voxel rounding, but the radius itself is a
            // strict limit.
            EXPECT_LE(glm::distance(p, c.point), c.radius) << c.name;
        }
    }
}

// Nearest point on a triangle by another route than the engine's: project onto the plane, and
// fall back to the three edges when the projection lands outside.
static Vec3 NearestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c)
{
    // The triangle needs an area above zero; otherwise the cross product is zero and the normal is
    // not a number.
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const Vec3 q = p - n * glm::dot(p - a, n);
    // Inside means on the inner side of all three edges, seen along the normal. Points exactly on
    // an edge count as inside.
    const bool inside = glm::dot(glm::cross(b - a, q - a), n) >= 0 && glm::dot(glm::cross(c - b, q - b), n) >= 0 &&
                        glm::dot(glm::cross(a - c, q - c), n) >= 0;
    if (inside) return q;
    auto onSegment = [&](Vec3 s, Vec3 e) {
        // Clamping keeps the point between the two ends: a projection at t = 1.4 becomes the end
        // point e.
        const float t = glm::clamp(glm::dot(p - s, e - s) / glm::dot(e - s, e - s), 0.0f, 1.0f);
        return s + (e - s) * t;
    };
    Vec3 best = onSegment(a, b);
    for (Vec3 cand : {onSegment(b, c), onSegment(c, a)})
        if (glm::distance(cand, p) < glm::distance(best, p)) best = cand;
    return best;
}

// Measures the distance to every detail triangle of every loaded tile. It is slow but uses none of
// the engine's own search, so a shared mistake is unlikely to hide. With no tiles it stays
// infinite.
static float BruteForceDistance(const NavMesh& mesh, Vec3 p)
{
    const dtNavMesh& dt = *mesh.DetourMesh();
    float best = INFINITY;
    for (int ti = 0; ti < dt.getMaxTiles(); ++ti) {
        const dtMeshTile* t = dt.getTile(ti);
        // Detour keeps a fixed array of tile slots; a slot without a header holds no tile.
        if (!t->header) continue;
        for (int i = 0; i < t->header->polyCount; ++i) {
            const dtPoly& poly = t->polys[i];
            const dtPolyDetail& pd = t->detailMeshes[i];
            for (int j = 0; j < pd.triCount; ++j) {
                // Detour stores four bytes per detail triangle: three vertex numbers and one of
                // edge flags, hence the step of 4.
                const unsigned char* tri = &t->detailTris[(pd.triBase + j) * 4];
                Vec3 v[3];
                // Numbers below the polygon's vertex count mean its own corners, the rest count on
                // into the extra detail vertices. In a polygon with 4 corners, number 5 is the
                // detail vertex at vertBase + 1.
                for (int k = 0; k < 3; ++k)
                    v[k] = glm::make_vec3(tri[k] < poly.vertCount
                                              ? &t->verts[poly.verts[tri[k]] * 3]
                                              : &t->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3]);
                best = std::min(best, glm::distance(p, NearestOnTriangle(p, v[0], v[1], v[2])));
            }
        }
    }
    return best;
}

TEST(NavMesh, SamplePositionFindsTheTrueNearestPointOnHills)
{
    const NavRect piece{0, 0, 62.5f, 62.5f};
    // 71 samples 1 m apart, starting at -4, reach to 66, so the ground goes past the 62.5 m piece
    // on all sides.
    const int n = 71;
    std::vector<float> heights;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) heights.push_back(4 * std::sin(c * 0.15f) * std::cos(r * 0.11f) + 0.05f * c);
    NavGeometry g;
    g.AddHeightfield({-4, 0, -4}, 1.0f, n, n, heights);
    // The fixed seed gives the same trunks and queries on each run, so a failing index can be
    // looked at again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(2, 60), h(-2, 12);
    for (int i = 0; i < 30; ++i) g.AddCylinder({xz(rng), 2, xz(rng)}, 0.6f, 20);
    NavMesh mesh;
    ASSERT_NE(mesh.AddTiles(Bake(g, piece)), 0);

    for (int i = 0; i < 300; ++i) {
        // The offsets move x to -8..50 and z to 7..65, so some queries lie beyond the edge of the
        // piece and have to find its border.
        const Vec3 q(xz(rng) - 10, h(rng), xz(rng) + 5);
        const float expected = BruteForceDistance(mesh, q);
        Vec3 p;
        const bool found = mesh.SamplePosition(q, 8, NavAllAreas, &p);
        // The exhaustive distance decides both answers: the engine must find a point within 8 m
        // and must not claim one beyond that.
        ASSERT_EQ(found, expected <= 8) << i;
        if (found) {
            ASSERT_NEAR(glm::distance(p, q), expected, 1e-3f) << i;
        }
    }
}

TEST(NavMesh, NeighbouringPiecesComeAndGo)
{
    NavMesh mesh;
    const int a = mesh.AddTiles(SharedWorld().a);
    const int b = mesh.AddTiles(SharedWorld().b);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(mesh.TileCount(), 4);
    const Vec3 inA(20, 0.5f, 20), inB(200, 0.5f, 20);
    // A null result pointer is allowed when only the yes or no matters.
    EXPECT_TRUE(mesh.SamplePosition(inB, 2, NavAllAreas, nullptr));

    mesh.RemoveTiles(b);
    EXPECT_EQ(mesh.TileCount(), 2);
    EXPECT_FALSE(mesh.SamplePosition(inB, 2, NavAllAreas, nullptr));
    EXPECT_TRUE(mesh.SamplePosition(inA, 2, NavAllAreas, nullptr));
    mesh.RemoveTiles(b);  // twice is harmless

    // The removed tiles must have given up their places in the grid, or this would be refused as
    // already loaded.
    const int again = mesh.AddTiles(SharedWorld().b);
    EXPECT_NE(again, 0);
    EXPECT_TRUE(mesh.SamplePosition(inB, 2, NavAllAreas, nullptr));
}

namespace {
// Nearest horizontal distance from c to the segment a..b.
float SegmentDistanceXZ(Vec3 a, Vec3 b, Vec3 c)
{
    const Vec2 p(a.x, a.z), q(b.x, b.z), r(c.x, c.z);
    const Vec2 d = q - p;
    // A segment of no length has no direction to project on, so its start is used instead of
    // dividing by zero. From (0, 0) to (10, 0) with the point (3, 4), t is 30 / 100 = 0.3 and the
    // distance is 4.
    const float t = glm::dot(d, d) > 0 ? std::clamp(glm::dot(r - p, d) / glm::dot(d, d), 0.0f, 1.0f) : 0.0f;
    return glm::distance(p + d * t, r);
}
}  // namespace

TEST(NavMesh, FindPathGoesRoundObstaclesAndStopsWhereTheAreasEnd)
{
    NavMesh mesh;
    ASSERT_NE(mesh.AddTiles(SharedWorld().a), 0);
    ASSERT_NE(mesh.AddTiles(SharedWorld().b), 0);
    struct Case {
        const char* name;
        Vec3 from, to;
        uint32_t mask;
        NavPath result;
        Vec3 last;  // where the corners end
        size_t minCorners;
    };
    // Eight metres to either side of the trunk's centre, so the straight line runs right through
    // it and a valid path needs at least one corner between its ends.
    const Vec3 west = kTrunk + Vec3(-8, 0, 0), east = kTrunk + Vec3(8, 0, 0);
    const Case cases[] = {
        {"round the trunk", west, east, NavAllAreas, NavPath::Complete, east, 3},
        {"into the next piece", {110, 0.3f, 10}, {200, 0.3f, 10}, NavAllAreas, NavPath::Complete, {200, 0, 10}, 2},
        {"over the road", {80, 0, 30}, {100, 0, 30}, NavAllAreas, NavPath::Complete, {100, 0, 30}, 2},
        // the road splits the ground of piece A in two
        {"ground only, up to the road", {80, 0, 30}, {100, 0, 30}, kGround, NavPath::Partial, {kRoadMinX, 0, 30}, 2},
        {"start off the mesh", {400, 0, 20}, {20, 0, 20}, NavAllAreas, NavPath::None, {}, 0},
        {"end off the mesh", {20, 0, 20}, {20, 0, -30}, NavAllAreas, NavPath::None, {}, 0},
        {"end too high above the ground", {20, 0, 20}, {30, 6, 20}, NavAllAreas, NavPath::None, {}, 0},
        {"empty mask", {20, 0, 20}, {30, 0, 20}, 0, NavPath::None, {}, 0},
        {"not a number", {20, 0, 20}, {NAN, 0, 20}, NavAllAreas, NavPath::None, {}, 0},
    };
    for (const Case& c : cases) {
        // Starts with a stale corner, so FindPath has to clear the list even when it finds
        // nothing, and must not append to what was there.
        std::vector<Vec3> corners{Vec3(-1)};
        EXPECT_EQ(mesh.FindPath(c.from, c.to, c.mask, corners), c.result) << c.name;
        if (c.result == NavPath::None) {
            EXPECT_TRUE(corners.empty()) << c.name;
            continue;
        }
        ASSERT_GE(corners.size(), c.minCorners) << c.name;
        EXPECT_NEAR(corners.front().x, c.from.x, 0.5f) << c.name;
        EXPECT_NEAR(corners.front().z, c.from.z, 0.5f) << c.name;
        EXPECT_NEAR(corners.back().x, c.last.x, 0.6f) << c.name;
        EXPECT_NEAR(corners.back().y, c.last.y, 0.15f) << c.name;
        EXPECT_NEAR(corners.back().z, c.last.z, 0.6f) << c.name;
        // Checks whole legs and not only corners, since a leg between two good corners could still
        // cut through the trunk. Writing i + 1 < size also avoids the unsigned wrap that size - 1
        // would have on an empty list.
        for (size_t i = 0; i + 1 < corners.size(); ++i)
            EXPECT_GE(SegmentDistanceXZ(corners[i], corners[i + 1], kTrunk), kTrunkRadius) << c.name << ", leg " << i;
    }
}

TEST(NavMesh, TilesAddedAFewAtATimeCanBeTakenAwayOnTheWay)
{
    NavMesh mesh;
    int a = mesh.BeginTiles(SharedWorld().a);
    ASSERT_NE(a, 0);
    EXPECT_FALSE(mesh.AddSomeTiles(a, 0));  // no time: nothing goes in
    EXPECT_EQ(mesh.TileCount(), 0);
    EXPECT_FALSE(mesh.AddSomeTiles(a, 1e-6));  // any time at all: one, however short
    EXPECT_EQ(mesh.TileCount(), 1);
    // False means that tiles are still waiting, so a caller repeats the call until it returns
    // true.
    while (!mesh.AddSomeTiles(a, 1.5)) {}
    EXPECT_EQ(mesh.TileCount(), 2);
    EXPECT_NE(a, 0);
    EXPECT_TRUE(mesh.SamplePosition({20, 0.5f, 20}, 2, NavAllAreas, nullptr));

    // Begun, then taken away before its tiles went in: they never do.
    int b = mesh.BeginTiles(SharedWorld().b);
    mesh.RemoveTiles(b);
    // True here means there is nothing left to add, so a loop like the one above also ends for a
    // set that was taken away.
    EXPECT_TRUE(mesh.AddSomeTiles(b, 1e9));
    EXPECT_EQ(mesh.TileCount(), 2);

    // A tile refused on the way takes the set's tiles already in with it.
    NavTileSet clash = SharedWorld().b;
    // Placed last, so both of b's own tiles are already in when this one meets the place that a's
    // first tile holds.
    clash.tiles.push_back(SharedWorld().a.tiles.front());
    LogCapture log;
    int c = mesh.BeginTiles(clash);
    EXPECT_TRUE(mesh.AddSomeTiles(c, 1e9));
    // The call sets the caller's handle to 0 on failure, and that is the only way to tell it from
    // success, since both return true.
    EXPECT_EQ(c, 0);
    EXPECT_EQ(mesh.TileCount(), 2);
    EXPECT_EQ(log.Count("NavMesh"), 1);
    EXPECT_FALSE(mesh.SamplePosition({200, 0.5f, 20}, 2, NavAllAreas, nullptr));
    // Goes in only if the refused set has really given back the places it had taken.
    EXPECT_NE(mesh.AddTiles(SharedWorld().b), 0);
    EXPECT_EQ(mesh.TileCount(), 4);
}

TEST(NavMesh, RefusesOverlappingOrMismatchedTilesWithOneError)
{
    NavTileSet otherGrid = SharedWorld().b;
    // The tiles are unchanged and only the stated size differs, so it is the grid check and not an
    // overlap that must refuse them.
    otherGrid.tileSize = 64;
    struct Case {
        const char* name;
        const NavTileSet* tiles;
        const char* message;
    };
    const Case cases[] = {
        {"the same piece twice", &SharedWorld().a, "already loaded"},
        {"another tile size", &otherGrid, "tiles"},
    };
    for (const Case& c : cases) {
        NavMesh mesh;
        ASSERT_NE(mesh.AddTiles(SharedWorld().a), 0);
        LogCapture log;
        EXPECT_EQ(mesh.AddTiles(*c.tiles), 0) << c.name;
        EXPECT_EQ(mesh.TileCount(), 2) << c.name;
        EXPECT_EQ(log.Count("NavMesh"), 1) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
        // A refusal must leave the mesh usable and not merely holding the right number of tiles.
        EXPECT_TRUE(mesh.SamplePosition({20, 0.5f, 20}, 2, NavAllAreas, nullptr)) << c.name;
    }
}

// An empty mesh takes the grid of the first tiles it is given, and keeps to it from then on; emptied
// again it takes the next set's.
TEST(NavMesh, AnEmptyMeshTakesTheGridOfItsFirstTiles)
{
    NavBakeSettings forty;
    forty.tileCells = 128;  // 40 m tiles
    NavGeometry g;
    navtest::AddFlatGround(g, {0, 0, 80, 40});
    // 80 by 40 m at 40 m a tile gives a row of two tiles, the count checked below.
    const NavTileSet small = navtest::Bake(g, {0, 0, 80, 40}, forty);
    ASSERT_EQ(small.tileSize, 40);

    NavMesh mesh;  // 62.5 m by default
    const int handle = mesh.AddTiles(small);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(mesh.Settings().tileSize, 40);
    EXPECT_EQ(mesh.TileCount(), 2);
    EXPECT_TRUE(mesh.SamplePosition({60, 0.5f, 20}, 2, NavAllAreas, nullptr));
    {
        LogCapture log;
        // The mesh still holds its two small tiles, so its grid is fixed and the set is refused,
        // whether or not the places would overlap.
        EXPECT_EQ(mesh.AddTiles(SharedWorld().b), 0) << "62.5 m tiles on a 40 m mesh";
        EXPECT_TRUE(log.Contains("tiles"));
    }
    // Takes away the only set, which leaves the mesh empty and so free to change from 40 to 62.5 m
    // tiles.
    mesh.RemoveTiles(handle);
    EXPECT_NE(mesh.AddTiles(SharedWorld().a), 0);
    EXPECT_EQ(mesh.Settings().tileSize, 62.5f);
    EXPECT_TRUE(mesh.SamplePosition({20, 0.5f, 20}, 2, NavAllAreas, nullptr));
}
