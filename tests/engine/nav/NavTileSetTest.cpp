/*
 * Checks the file form of a tile set: that saving and loading gives back the same bytes, and that
 * missing or damaged files are refused with one logged error and no tiles. Files are written to a
 * scratch folder and read back by path, through NavTileSet::Load or straight through
 * NavMesh::AddTiles. The last test goes below the file level and checks single tiles with
 * ValidateTile.
 */
#include "NavTestWorld.h"

#include "engine/core/Log.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace navtest;

namespace {

// Creates the folder on demand; create_directories does nothing when it is already there, so each
// call may repeat it.
std::string TempPath(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::path(MF_BINARY_DIR) / "test_nav_files";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Replaces any earlier file of that name. The temporary stream closes at the end of the statement,
// so the bytes are written out before the caller opens the file.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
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
    // Comparing the serialized bytes covers whatever the format stores, without a field-by-field
    // comparison.
    EXPECT_EQ(loaded.Serialize(), a.Serialize());

    NavMesh mesh;
    EXPECT_NE(mesh.AddTiles(path), 0);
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
    // The messages show which check catches each damage. Ten bytes still hold the magic but not
    // the whole header; 200 bytes get past the header and fail on the checksum. The version sits
    // at byte 4, and a wrong one is reported by its number rather than as a checksum error. The
    // XOR changes one bit whatever the byte was, so that case is sure to differ from the good
    // file.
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
        // Each case damages its own copy, so the damage does not add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        const std::string path = TempPath("damaged.nav");
        WriteBytes(path, bytes);
        NavMesh mesh;
        LogCapture log;
        EXPECT_EQ(mesh.AddTiles(path), 0) << c.name;
        EXPECT_EQ(mesh.TileCount(), 0) << c.name;
        // Counts captured lines of any kind, so a second message from a deeper layer would fail
        // too.
        EXPECT_EQ(log.Lines().size(), 1u) << c.name;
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
    NavTile tile = SharedWorld().a.tiles[0];
    std::string error;
    EXPECT_TRUE(NavTileSet::ValidateTile(tile, error)) << error;
    NavTile moved = tile;
    // The tile's own x no longer agrees with the position stored inside its Detour data.
    moved.x = 5;
    EXPECT_FALSE(NavTileSet::ValidateTile(moved, error));
    NavTile shortened = tile;
    // Four bytes short: the header is whole, but the sizes it implies no longer match the data.
    shortened.data.erase(shortened.data.end() - 4, shortened.data.end());
    EXPECT_FALSE(NavTileSet::ValidateTile(shortened, error));
    NavTile tiny = tile;
    // Eight bytes are too few for a Detour tile header, so the size has to be checked before any
    // header field is read.
    tiny.data.erase(tiny.data.begin() + 8, tiny.data.end());
    EXPECT_FALSE(NavTileSet::ValidateTile(tiny, error));
}
