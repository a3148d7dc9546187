/*
 * Turns a set of baked tiles into one block of bytes and back, with file reading and writing as
 * thin wrappers around that. Reading checks from the outside in: header, checksum, record bounds,
 * then each tile's own Detour header against its grid cell and its length. A set reaches the
 * caller only when all of these pass. Writing does not run the tile checks, so a bad tile shows up
 * when the bytes are parsed.
 */
#include "engine/nav/NavTileSet.h"

#include "engine/core/BinaryData.h"

#include "DetourCommon.h"
#include "DetourNavMesh.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

// Layout, little-endian (as every target we ship on):
//   "MFNV", u32 version, f32 tileSize, u32 tileCount, u64 checksum of everything after the header,
//   then per tile: i32 x, i32 y, u32 size, size bytes of Detour tile data.
static_assert(std::endian::native == std::endian::little, "nav files are written little-endian");

namespace {

constexpr char kMagic[4] = {'M', 'F', 'N', 'V'};
// 24 bytes: magic at 0, version at 4, tile size at 8, tile count at 12, checksum at 16. Serialize
// and Parse use these offsets as plain numbers, so a change here must be made there too.
constexpr size_t kHeaderSize = 4 + 4 + 4 + 4 + 8;
constexpr size_t kRecordHeaderSize = 4 + 4 + 4;

}  // namespace

std::vector<uint8_t> NavTileSet::Serialize() const
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put<uint32_t>(out, version);
    Put<float>(out, tileSize);
    Put<uint32_t>(out, uint32_t(tiles.size()));
    // Holds the checksum's place; the real sum can be taken only once every record has been
    // written.
    Put<uint64_t>(out, 0);
    for (const NavTile& t : tiles) {
        Put<int32_t>(out, t.x);
        Put<int32_t>(out, t.y);
        Put<uint32_t>(out, uint32_t(t.data.size()));
        out.insert(out.end(), t.data.begin(), t.data.end());
    }
    const uint64_t sum = Checksum(out.data() + kHeaderSize, out.size() - kHeaderSize);
    // Overwrites the eight zero bytes at offset 16. They lie outside the summed range, so filling
    // them in does not change the sum.
    std::memcpy(out.data() + 16, &sum, 8);
    return out;
}

bool NavTileSet::Save(const std::string& path, std::string& error) const
{
    const std::vector<uint8_t> bytes = Serialize();
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot open '" + path + "' for writing";
        return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream buffers its output, so a write error such as a full disk may show only when it is
    // flushed.
    if (!f.flush()) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

bool NavTileSet::Load(const std::string& path, NavTileSet& out, std::string& error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open '" + path + "'";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) {
        error = "cannot read '" + path + "'";
        return false;
    }
    if (!Parse(bytes, out, error)) {
        error = "'" + path + "': " + error;
        return false;
    }
    return true;
}

// On failure out keeps what it held and error has the reason, which Load prefixes with the path.
bool NavTileSet::Parse(const std::vector<uint8_t>& bytes, NavTileSet& out, std::string& error)
{
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    // The length is tested first, so that memcmp never reads past a short or empty buffer.
    if (n < 4 || std::memcmp(p, kMagic, 4) != 0) {
        error = "not a navigation mesh file (bad magic)";
        return false;
    }
    if (n < kHeaderSize) {
        error = "truncated header";
        return false;
    }
    const uint32_t fileVersion = Get<uint32_t>(p + 4);
    if (fileVersion != version) {
        error = "version " + std::to_string(fileVersion) + ", expected " + std::to_string(version);
        return false;
    }
    const float size = Get<float>(p + 8);
    const uint32_t count = Get<uint32_t>(p + 12);
    // isfinite is needed besides the sign test: NaN compares false with everything and would pass
    // `size <= 0`.
    if (!std::isfinite(size) || size <= 0) {
        error = "bad tile size";
        return false;
    }
    // The sum leaves the header out. A wrong tile count is caught further down instead, as a
    // truncated record or as stray bytes.
    if (Get<uint64_t>(p + 16) != Checksum(p + kHeaderSize, n - kHeaderSize)) {
        error = "checksum mismatch (truncated or damaged)";
        return false;
    }
    NavTileSet set;
    set.tileSize = size;
    size_t at = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        // at never passes n, so the unsigned subtraction cannot wrap. Comparing what is left,
        // rather than at + size with n, also avoids overflow. One tile of 100 bytes makes n 136:
        // at goes 24, 36, 136, and the loop ends with nothing over.
        if (n - at < kRecordHeaderSize) {
            error = "truncated at tile " + std::to_string(i);
            return false;
        }
        NavTile t;
        t.x = Get<int32_t>(p + at);
        t.y = Get<int32_t>(p + at + 4);
        const uint32_t dataSize = Get<uint32_t>(p + at + 8);
        at += kRecordHeaderSize;
        if (n - at < dataSize) {
            error = "truncated at tile " + std::to_string(i);
            return false;
        }
        t.data.assign(p + at, p + at + dataSize);
        at += dataSize;
        if (!ValidateTile(t, error)) {
            error = "tile " + std::to_string(i) + ": " + error;
            return false;
        }
        set.tiles.push_back(std::move(t));
    }
    if (at != n) {
        error = std::to_string(n - at) + " stray bytes after the last tile";
        return false;
    }
    out = std::move(set);
    return true;
}

bool NavTileSet::ValidateTile(const NavTile& tile, std::string& error)
{
    if (tile.data.size() < sizeof(dtMeshHeader)) {
        error = "tile data too short";
        return false;
    }
    // Copied out because a byte vector's contents need not be read through a header pointer.
    dtMeshHeader h;
    std::memcpy(&h, tile.data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        error = "not Detour tile data of this version";
        return false;
    }
    // The record and the blob both name the cell and must agree; only layer 0 is accepted, so a
    // cell has one tile.
    if (h.x != tile.x || h.y != tile.y || h.layer != 0) {
        error = "tile data is for another grid cell";
        return false;
    }
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // The cap of 4,194,304 keeps the int products below from overflowing: that many vertices of 12
    // bytes come to 50,331,648. Negative counts would shrink the expected size.
    for (int c : counts)
        if (c < 0 || c > (1 << 22)) {
            error = "tile counts out of range";
            return false;
        }
    // The same sections, in the same order and alignment, as Detour lays them out in addTile.
    const int64_t expected =
        int64_t(dtAlign4(sizeof(dtMeshHeader))) + dtAlign4(int(sizeof(float) * 3) * h.vertCount) +
        dtAlign4(int(sizeof(dtPoly)) * h.polyCount) + dtAlign4(int(sizeof(dtLink)) * h.maxLinkCount) +
        dtAlign4(int(sizeof(dtPolyDetail)) * h.detailMeshCount) + dtAlign4(int(sizeof(float) * 3) * h.detailVertCount) +
        dtAlign4(4 * h.detailTriCount) + dtAlign4(int(sizeof(dtBVNode)) * h.bvNodeCount) +
        dtAlign4(int(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    // Must match exactly: a shorter blob would have Detour's section pointers run past its end.
    if (expected != int64_t(tile.data.size())) {
        error = "tile data size does not match its header";
        return false;
    }
    return true;
}
