/*
 * Bakes small pieces of ground and checks what the tile file format and its checks accept. One
 * group saves the shared two-tile piece, alters the bytes and expects a load to fail with one
 * logged error and an empty mesh. A second group changes a tile before it is serialized, so the
 * file as a whole is sound and the checks on the tile's contents must refuse it. The last test
 * compares a baked hill tile with slightly altered copies of itself. The shared world is const and
 * baked once, so each test changes only copies.
 */
#include "NavTestWorld.h"

#include "engine/core/Log.h"

#include "DetourCommon.h"
#include "DetourNavMesh.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

using namespace navtest;

namespace {

// Creates the folder on each call, so any test can run alone. A name maps to one fixed path, so
// tests that use the same name overwrite each other's file.
std::string TempPath(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::path(MF_BINARY_DIR) / "test_nav_files";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the caller opens the file. Opening it also empties what an earlier case left there.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

TEST(NavTileSet, FileRoundTripLoadsTheSameTiles)
{
    const NavTileSet& a = SharedWorld().a;
    const std::string path = TempPath("piece_a.nav");
    std::string error;
    ASSERT_TRUE(a.Save(path, error)) << error;
    NavTileSet loaded;
    ASSERT_TRUE(NavTileSet::Load(path, loaded, error)) << error;
    // Comparing the serialized bytes covers everything the format stores, without a comparison
    // field by field.
    EXPECT_EQ(loaded.Serialize(), a.Serialize());

    NavMesh mesh;
    EXPECT_NE(mesh.AddTiles(path), 0);
    // Piece A is 125 wide and a tile 62.5, hence two.
    EXPECT_EQ(mesh.TileCount(), 2);
}

TEST(NavTileSet, DamagedFilesAreRefusedWithOneErrorAndLoadNothing)
{
    const std::vector<uint8_t> good = SharedWorld().a.Serialize();
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* name;
        Damage damage;
        const char* message;
    };
    // Each message shows which check has to answer. Ten bytes keep the magic but not the whole
    // header, so that cut is told apart from garbage. The version case leaves the rest of the file
    // as it was and still expects the version message, so the version has to be reported ahead of
    // any checksum mismatch.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "bad magic"},
        {"garbage", [](auto& b) { std::fill(b.begin(), b.end(), uint8_t(0x5a)); }, "bad magic"},
        {"header cut short", [](auto& b) { b.erase(b.begin() + 10, b.end()); }, "truncated header"},
        {"cut in the first tile", [](auto& b) { b.erase(b.begin() + 200, b.end()); }, "checksum"},
        {"cut in the last tile", [](auto& b) { b.pop_back(); }, "checksum"},
        {"a flipped byte", [](auto& b) { b[b.size() / 2] ^= 0x10; }, "checksum"},
        {"bytes appended", [](auto& b) { b.push_back(0); }, "checksum"},
        {"a newer version", [](auto& b) { b[4] = 9; }, "version 9"},
    };
    for (const Case& c : cases) {
        // Damage goes to a fresh copy, so the cases don't add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        const std::string path = TempPath("damaged.nav");
        WriteBytes(path, bytes);
        NavMesh mesh;
        // A capture per case keeps the count of one free of lines from earlier cases.
        LogCapture log;
        EXPECT_EQ(mesh.AddTiles(path), 0) << c.name;
        EXPECT_EQ(mesh.TileCount(), 0) << c.name;
        EXPECT_EQ(log.Lines().size(), 1u) << c.name;
        // The checks above don't end the test, so the log may be empty here and its first line is
        // read only if there is one.
        EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << (log.Lines().empty() ? "" : log.Lines()[0].second);
    }
}

TEST(NavTileSet, MissingFileIsOneError)
{
    NavMesh mesh;
    LogCapture log;
    EXPECT_EQ(mesh.AddTiles(TempPath("no_such_piece.nav")), 0);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("cannot open"));
}

// A blob that passes the file checksum but lies about its own size or place is still refused.
TEST(NavTileSet, TileDataMustMatchItsHeader)
{
    // A copy, because the shared world serves the other tests too.
    NavTile tile = SharedWorld().a.tiles[0];
    std::string error;
    EXPECT_TRUE(NavTileSet::ValidateTile(tile, error)) << error;
    NavTile moved = tile;
    // Only the outer field moves; the header inside the data still names the old cell.
    moved.x = 5;
    EXPECT_FALSE(NavTileSet::ValidateTile(moved, error));
    NavTile shortened = tile;
    // The header stays whole, but the sections it counts now need four bytes more than there are.
    shortened.data.erase(shortened.data.end() - 4, shortened.data.end());
    EXPECT_FALSE(NavTileSet::ValidateTile(shortened, error));
    NavTile tiny = tile;
    // Eight bytes are fewer than a dtMeshHeader, so the length has to be checked before the header
    // is read.
    tiny.data.erase(tiny.data.begin() + 8, tiny.data.end());
    EXPECT_FALSE(NavTileSet::ValidateTile(tiny, error));
}

namespace {

// Where each section of a Detour tile starts, as Detour lays them out.
struct TileLayout {
    dtMeshHeader h;
    size_t verts, polys, detailMeshes, detailTris, bvTree;
    // Needs at least a whole header in d and trusts its counts, so it is meant for freshly baked
    // tiles. The calls to next must stay in Detour's section order, since each start is the sum of
    // the sizes before it.
    explicit TileLayout(const std::vector<uint8_t>& d)
    {
        std::memcpy(&h, d.data(), sizeof h);
        size_t at = dtAlign4(sizeof(dtMeshHeader));
        // Returns the current offset and moves on by the aligned size. With a 100-byte header and
        // 10 vertices of 12 bytes, verts is 100 and polys is 220.
        auto next = [&at](size_t bytes) { return std::exchange(at, at + dtAlign4(int(bytes))); };
        verts = next(12 * size_t(h.vertCount));
        polys = next(sizeof(dtPoly) * size_t(h.polyCount));
        // Links, and the detail vertices below, are stepped over without keeping their start, as
        // no case pokes them.
        next(sizeof(dtLink) * size_t(h.maxLinkCount));
        detailMeshes = next(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
        next(12 * size_t(h.detailVertCount));
        // Four bytes a triangle: three corner indices, then the edge flags.
        detailTris = next(4 * size_t(h.detailTriCount));
        bvTree = next(sizeof(dtBVNode) * size_t(h.bvNodeCount));
    }
};

// Callers name T so that the width written is the field's own, whatever type the value has. It
// copies bytes, so the offset needn't be aligned, but it has to lie within d.
template <class T>
void Poke(std::vector<uint8_t>& d, size_t at, T v)
{
    std::memcpy(d.data() + at, &v, sizeof v);
}

}  // namespace

// A tile whose sections have the right sizes but whose indices point outside them is refused
// whole, with one error naming the file, before Detour follows any of them.
TEST(NavTileSet, IndicesInsideATileAreCheckedBeforeUse)
{
    const NavTileSet& good = SharedWorld().a;
    const TileLayout l(good.tiles[0].data);
    // Cases below write to the first tree node and the first detail triangle; without these
    // sections they would hit other bytes.
    ASSERT_GT(l.h.bvNodeCount, 0);
    ASSERT_GT(l.h.detailTriCount, 0);
    using Mutation = std::function<void(std::vector<uint8_t>&)>;
    // Starts of the first polygon and its detail mesh, which the cases change by field offset.
    const size_t poly0 = l.polys, detail0 = l.detailMeshes;
    struct Case {
        const char* name;
        Mutation mutate;
        const char* message;
    };
    // Most values are the first one out of range. Vertex indices end at vertCount - 1, while
    // neighbours are stored plus one, with 0 for none, so polyCount + 1 is the first bad one. In
    // the tree a leaf holds a polygon index and a negative value is an escape offset: from node 0,
    // bvNodeCount steps land exactly on the end and one more goes past it. INT32_MIN can't be
    // negated in 32 bits. Offset 16 in the vertices is the height of vertex 1.
    const Case cases[] = {
        {"vertex index", [&](auto& d) { Poke<uint16_t>(d, poly0 + offsetof(dtPoly, verts), uint16_t(l.h.vertCount)); },
         "vertex index out of range"},
        {"neighbour", [&](auto& d) { Poke<uint16_t>(d, poly0 + offsetof(dtPoly, neis), uint16_t(l.h.polyCount + 1)); },
         "neighbour out of range"},
        {"outer neighbour side",
         [&](auto& d) { Poke<uint16_t>(d, poly0 + offsetof(dtPoly, neis), uint16_t(DT_EXT_LINK | 0x40)); },
         "neighbour out of range"},
        {"polygon vertex count", [&](auto& d) { Poke<uint8_t>(d, poly0 + offsetof(dtPoly, vertCount), 7); },
         "has 7 vertices"},
        {"polygon kind", [&](auto& d) { Poke<uint8_t>(d, poly0 + offsetof(dtPoly, areaAndtype), 0xc0); }, "wrong kind"},
        {"detail vertex base",
         [&](auto& d) { Poke<uint32_t>(d, detail0 + offsetof(dtPolyDetail, vertBase), 0xfffffff0u); },
         "detail mesh out of range"},
        {"detail triangle base",
         [&](auto& d) { Poke<uint32_t>(d, detail0 + offsetof(dtPolyDetail, triBase), uint32_t(l.h.detailTriCount)); },
         "detail mesh out of range"},
        {"detail vertex count", [&](auto& d) { Poke<uint8_t>(d, detail0 + offsetof(dtPolyDetail, vertCount), 255); },
         "detail mesh out of range"},
        {"detail triangle index", [&](auto& d) { Poke<uint8_t>(d, l.detailTris, 200); },
         "detail triangle index out of range"},
        {"no detail triangles", [&](auto& d) { Poke<uint8_t>(d, detail0 + offsetof(dtPolyDetail, triCount), 0); },
         "no outline edge"},
        {"no outline edge",
         [&](auto& d) {
             dtPolyDetail pd;
             std::memcpy(&pd, d.data() + detail0, sizeof pd);
             // Clears the flags byte of each of this polygon's triangles, since a single flagged
             // edge left over would still count as outline.
             for (int t = 0; t < pd.triCount; ++t) Poke<uint8_t>(d, l.detailTris + (pd.triBase + t) * 4 + 3, 0);
         },
         "no outline edge"},
        {"repeated corner",
         [&](auto& d) {
             dtPolyDetail pd;
             std::memcpy(&pd, d.data() + detail0, sizeof pd);
             // The second corner becomes a copy of the first. The index stays in range, so only
             // the repeat can be what is refused.
             Poke<uint8_t>(d, l.detailTris + pd.triBase * 4 + 1, d[l.detailTris + pd.triBase * 4]);
         },
         "repeats a corner"},
        {"tree leaf", [&](auto& d) { Poke<int32_t>(d, l.bvTree + offsetof(dtBVNode, i), l.h.polyCount); },
         "bounding-tree node 0"},
        {"tree escape", [&](auto& d) { Poke<int32_t>(d, l.bvTree + offsetof(dtBVNode, i), -(l.h.bvNodeCount + 1)); },
         "bounding-tree node 0"},
        {"tree escape overflow", [&](auto& d) { Poke<int32_t>(d, l.bvTree + offsetof(dtBVNode, i), INT32_MIN); },
         "bounding-tree node 0"},
        {"vertex not a number", [&](auto& d) { Poke<float>(d, l.verts, NAN); }, "vertex 0 out of the world"},
        {"vertex far out", [&](auto& d) { Poke<float>(d, l.verts + 16, 1e30f); }, "vertex 1 out of the world"},
        {"no links",
         [&](auto& d) {
             // Works because dtLink, with 32-bit polygon references, and dtPolyDetail both take 12
             // bytes: 30 links turned into 30 detail meshes leave the total and the later sections
             // in place.
             Poke<int32_t>(d, offsetof(dtMeshHeader, maxLinkCount), 0);
             // the links' bytes counted as detail meshes instead: the sizes still add up
             Poke<int32_t>(d, offsetof(dtMeshHeader, detailMeshCount), l.h.detailMeshCount + l.h.maxLinkCount);
         },
         "no room for links"},
        {"off-mesh base", [&](auto& d) { Poke<int32_t>(d, offsetof(dtMeshHeader, offMeshBase), l.h.polyCount + 1); },
         "off-mesh connections"},
        {"quantisation", [&](auto& d) { Poke<float>(d, offsetof(dtMeshHeader, bvQuantFactor), 1e30f); },
         "quantisation"},
    };
    for (const Case& c : cases) {
        NavTileSet bad = good;
        c.mutate(bad.tiles[0].data);
        const std::string path = TempPath("inside.nav");
        // Serialized after the damage, so the checksum fits the bad bytes and the refusal has to
        // come from the checks inside the tile.
        WriteBytes(path, bad.Serialize());
        NavMesh mesh;
        LogCapture log;
        EXPECT_EQ(mesh.AddTiles(path), 0) << c.name;
        EXPECT_EQ(mesh.TileCount(), 0) << c.name;
        // Ends the test if it fails, because the next line reads the first entry.
        ASSERT_EQ(log.Lines().size(), 1u) << c.name;
        const std::string line = log.Lines()[0].second;
        EXPECT_NE(line.find(path), std::string::npos) << c.name << ": " << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << c.name << ": " << line;
        // The same tiles handed over in memory are refused as well.
        EXPECT_EQ(mesh.AddTiles(bad), 0) << c.name;
        std::vector<Vec3> corners;
        // Both points stand on piece A's ground, so a path would be possible had its tiles been
        // added.
        EXPECT_EQ(mesh.FindPath({10, 0, 10}, {50, 0, 50}, ~0u, corners), NavPath::None) << c.name;
    }
}

// A read that fails part way (here: a folder where the file should be) is that file's error, not
// an exception on whichever thread reads it.
TEST(NavTileSet, AReadFailureIsTheFilesError)
{
    // On Linux a folder can be opened like a file and fails only once it is read, which is the
    // part-way failure wanted here.
    const std::string folder = TempPath("folder.nav");
    std::filesystem::create_directories(folder);
    NavTileSet set;
    std::string error;
    EXPECT_FALSE(NavTileSet::Load(folder, set, error));
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    NavMesh mesh;
    LogCapture log;
    EXPECT_EQ(mesh.AddTiles(folder), 0);
    EXPECT_EQ(log.Lines().size(), 1u);
}

// Two builds of Recast and Detour bake the same input into tiles whose vertex heights may differ in
// the last bit, and whose detail meshes may take other sample points for the same ground: those are
// the same navigation, anything else is not.
TEST(NavTileSet, SameWithinAllowsRoundingAndOtherDetailButNoOtherDifference)
{
    // Hills, so that the detail meshes have vertices of their own.
    const int n = 71;
    // 71 samples one apart run from -4 to 66, so the ground reaches past the 62.5 tile on every
    // side.
    std::vector<float> heights;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) heights.push_back(4 * std::sin(c * 0.15f) * std::cos(r * 0.11f));
    NavGeometry hills;
    hills.AddHeightfield({-4, 0, -4}, 1.0f, n, n, heights);
    const NavTileSet baked = Bake(hills, {0, 0, 62.5f, 62.5f});
    // The changes below edit tile 0, and one removes the only tile.
    ASSERT_EQ(baked.tiles.size(), 1u);
    dtMeshHeader h;
    std::memcpy(&h, baked.tiles[0].data.data(), sizeof h);
    ASSERT_GT(h.vertCount, 0);
    ASSERT_GT(h.detailVertCount, 0);
    // Same section order as in TileLayout, carried on to the detail vertices, which that struct
    // doesn't keep.
    const size_t vertsAt = dtAlign4(sizeof(dtMeshHeader));
    const size_t polysAt = vertsAt + dtAlign4(int(sizeof(float) * 3) * h.vertCount);
    const size_t detailVertsAt = polysAt + dtAlign4(int(sizeof(dtPoly)) * h.polyCount) +
                                 dtAlign4(int(sizeof(dtLink)) * h.maxLinkCount) +
                                 dtAlign4(int(sizeof(dtPolyDetail)) * h.detailMeshCount);
    // Makes a change that adds by to the float at byte offset at in tile 0. Both are captured by
    // value because the change outlives this call. Callers add 4 to the start of a vertex or bound
    // to reach its y.
    auto nudge = [](size_t at, float by) {
        return [at, by](NavTileSet& s) {
            float v;
            std::memcpy(&v, s.tiles[0].data.data() + at, 4);
            v += by;
            std::memcpy(s.tiles[0].data.data() + at, &v, 4);
        };
    };
    // The same centimetre is allowed on a detail vertex and refused on a polygon vertex, and the
    // tiny step allowed on a height is refused on the walkable height, so each kind of value has
    // its own rule.
    struct Case {
        const char* what;
        std::function<void(NavTileSet&)> change;
        const char* difference;  // nullptr: the same
    } cases[] = {
        {"unchanged", [](NavTileSet&) {}, nullptr},
        {"a vertex height a rounding off", nudge(vertsAt + 4, 0.00002f), nullptr},
        {"a bound a rounding off", nudge(offsetof(dtMeshHeader, bmax) + 4, 0.00002f), nullptr},
        {"a detail vertex a centimetre up", nudge(detailVertsAt + 4, 0.01f), nullptr},
        {"a vertex height 1 cm off", nudge(vertsAt + 4, 0.01f), "vertex 0 is elsewhere"},
        {"a detail vertex a metre up", nudge(detailVertsAt + 4, 1.0f), "the ground at"},
        {"a polygon's vertex index",
         [polysAt](NavTileSet& s) { s.tiles[0].data[polysAt + offsetof(dtPoly, verts)] ^= 1; }, "the polygons differ"},
        {"the walkable height", nudge(offsetof(dtMeshHeader, walkableHeight), 0.00002f), "the headers differ"},
        {"a tile fewer", [](NavTileSet& s) { s.tiles.pop_back(); }, "tile counts differ"},
        {"another place", [](NavTileSet& s) { s.tiles[0].data[offsetof(dtMeshHeader, x)] ^= 1; },
         "tile data is for another grid cell"},
    };
    // The loop below uses only EXPECT checks, so a failure can't leave the test before stderr is
    // switched on again.
    Log::SetStderr(false);
    for (const Case& c : cases) {
        NavTileSet other = baked;
        c.change(other);
        std::string why;
        float delta = -1;
        // 0.001 is the allowance for vertices and bounds, 0.05 the one for the ground's height. So
        // 0.01 fails the first and passes the second.
        EXPECT_EQ(NavTileSet::SameWithin(baked, other, 0.001f, 0.05f, why, &delta), c.difference == nullptr)
            << c.what << ": " << why;
        if (c.difference) {
            EXPECT_NE(why.find(c.difference), std::string::npos) << c.what << ": " << why;
        } else {
            EXPECT_LT(delta, 0.05f) << c.what;
        }
    }
    Log::SetStderr(true);
}
