/*
 * Packs baked Detour tiles into one checksummed block of bytes, unpacks them again, and tells
 * whether two sets are the same but for small differences. Writing goes from Save through
 * Serialize; reading goes from Load through Parse, which passes each tile to ValidateTile and from
 * there to ValidateContents before it is kept. The comparison runs the same validation first,
 * because it then reads the tiles by offsets taken from their headers. Functions that can fail
 * return false and leave the reason in a string.
 */
#include "engine/nav/NavTileSet.h"

#include "engine/core/BinaryData.h"
#include "engine/core/DataFile.h"
#include "engine/nav/NavArea.h"
#include "engine/nav/NavMesh.h"

#include "DetourCommon.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

// Layout, little-endian (as every target we ship on):
//   "MFNV", u32 version, f32 tileSize, u32 tileCount, u64 checksum of everything after the header,
//   then per tile: i32 x, i32 y, u32 size, size bytes of Detour tile data.
static_assert(std::endian::native == std::endian::little, "nav files are written little-endian");

namespace {

constexpr char kMagic[4] = {'M', 'F', 'N', 'V'};
// 24 bytes: magic at 0, version at 4, tile size at 8, tile count at 12, checksum at 16. The fixed
// offsets in Serialize and Parse rely on this order.
constexpr size_t kHeaderSize = 4 + 4 + 4 + 4 + 8;
constexpr size_t kRecordHeaderSize = 4 + 4 + 4;

}  // namespace

std::vector<uint8_t> NavTileSet::Serialize() const
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put<uint32_t>(out, version);
    Put<float>(out, tileSize);
    Put<uint32_t>(out, uint32_t(tiles.size()));
    // Holds the checksum's place at offset 16, since the sum can be taken only once the records
    // behind it are written.
    Put<uint64_t>(out, 0);
    for (const NavTile& t : tiles) {
        Put<int32_t>(out, t.x);
        Put<int32_t>(out, t.y);
        Put<uint32_t>(out, uint32_t(t.data.size()));
        out.insert(out.end(), t.data.begin(), t.data.end());
    }
    // Summing starts at byte 24, past the checksum's own field, so filling that field in does not
    // change what was summed.
    const uint64_t sum = Checksum(out.data() + kHeaderSize, out.size() - kHeaderSize);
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
    // The stream buffers its output, so a full disk may show only at the flush. The state tested
    // here also still carries a failure of the write before it.
    if (!f.flush()) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

// A reading error is passed on as DataFile worded it; only a parsing error gets the path put in
// front, since Parse knows nothing of files.
bool NavTileSet::Load(const std::string& path, NavTileSet& out, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!DataFile::Read(path, bytes, error)) return false;
    if (!Parse(bytes, out, error)) {
        error = "'" + path + "': " + error;
        return false;
    }
    return true;
}

bool NavTileSet::Parse(const std::vector<uint8_t>& bytes, NavTileSet& out, std::string& error)
{
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    // The length is tested first, because memcmp would otherwise read past the end of a shorter
    // block.
    if (n < 4 || std::memcmp(p, kMagic, 4) != 0) {
        error = "not a navigation mesh file (bad magic)";
        return false;
    }
    if (n < kHeaderSize) {
        error = "truncated header";
        return false;
    }
    // Tested before the remaining fields are used, as another version may lay them out
    // differently.
    const uint32_t fileVersion = Get<uint32_t>(p + 4);
    if (fileVersion != version) {
        error = "version " + std::to_string(fileVersion) + ", expected " + std::to_string(version);
        return false;
    }
    const float size = Get<float>(p + 8);
    const uint32_t count = Get<uint32_t>(p + 12);
    if (!std::isfinite(size) || size <= 0) {
        error = "bad tile size";
        return false;
    }
    if (Get<uint64_t>(p + 16) != Checksum(p + kHeaderSize, n - kHeaderSize)) {
        error = "checksum mismatch (truncated or damaged)";
        return false;
    }
    // Tiles gather in a local set that is moved to out at the very end, so a failure halfway
    // leaves the caller's set as it was.
    NavTileSet set;
    set.tileSize = size;
    size_t at = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        if (n - at < kRecordHeaderSize) {
            error = "truncated at tile " + std::to_string(i);
            return false;
        }
        NavTile t;
        t.x = Get<int32_t>(p + at);
        t.y = Get<int32_t>(p + at + 4);
        const uint32_t dataSize = Get<uint32_t>(p + at + 8);
        at += kRecordHeaderSize;
        // Written as n - at, not at + dataSize, so that a huge size cannot wrap around. The
        // subtraction cannot go below zero either, because at moves only over bytes already found
        // to be there.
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
    // The tile count lies outside the checksum, so it is checked by where the records end. A count
    // of 3 over two records stops above with "truncated at tile 2"; a count of 1 over the same two
    // leaves the second record's bytes, which are refused here.
    if (at != n) {
        error = std::to_string(n - at) + " stray bytes after the last tile";
        return false;
    }
    out = std::move(set);
    return true;
}

namespace {
// Where a tile's sections start, as Detour lays them out.
struct Sections {
    size_t verts, polys, links, detail, detailVerts, detailTris, bv, offMesh, end;
};
// Offsets count from the tile's first byte. Each call of next returns where a section starts and
// moves on by its size rounded up to 4, so the order of the calls is the layout itself. The
// header's counts must have passed ValidateTile, as the sizes are cast to int.
Sections SectionsOf(const dtMeshHeader& h)
{
    Sections s{};
    size_t at = dtAlign4(sizeof(dtMeshHeader));
    auto next = [&at](size_t bytes) {
        const size_t start = at;
        at += dtAlign4(int(bytes));
        return start;
    };
    s.verts = next(sizeof(float) * 3 * size_t(h.vertCount));
    s.polys = next(sizeof(dtPoly) * size_t(h.polyCount));
    s.links = next(sizeof(dtLink) * size_t(h.maxLinkCount));
    s.detail = next(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    s.detailVerts = next(sizeof(float) * 3 * size_t(h.detailVertCount));
    s.detailTris = next(4 * size_t(h.detailTriCount));
    s.bv = next(sizeof(dtBVNode) * size_t(h.bvNodeCount));
    s.offMesh = next(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
    s.end = at;
    return s;
}
}  // namespace

bool NavTileSet::SameWithin(const NavTileSet& a, const NavTileSet& b, float tolerance, float heightTolerance,
                            std::string& difference, float* maxDelta)
{
    // On failure maxDelta stays at the 0 set below; the largest difference is handed out only when
    // the sets match.
    auto fail = [&difference](const std::string& why) {
        difference = why;
        return false;
    };
    float largest = 0;
    if (maxDelta) *maxDelta = 0;
    if (a.tileSize != b.tileSize) return fail("tile sizes differ");
    if (a.tiles.size() != b.tiles.size()) return fail("tile counts differ");
    // Compares and also remembers the largest finite difference for maxDelta. A NaN difference
    // leaves that record alone and fails the comparison, since NaN <= within is false.
    auto near = [&](float x, float y, float within) {
        const float d = std::abs(x - y);
        largest = std::max(largest, std::isfinite(d) ? d : largest);
        return d <= within;
    };
    for (size_t t = 0; t < a.tiles.size(); ++t) {
        const NavTile &ta = a.tiles[t], &tb = b.tiles[t];
        const std::string which = "tile " + std::to_string(ta.x) + "," + std::to_string(ta.y);
        std::string why;
        // Tiles are paired by their position in the list, so the same tiles in another order count
        // as different.
        if (ta.x != tb.x || ta.y != tb.y) return fail("tile " + std::to_string(t) + " is at another place");
        if (!ValidateTile(ta, why) || !ValidateTile(tb, why)) return fail(which + ": " + why);
        dtMeshHeader ha, hb;
        std::memcpy(&ha, ta.data.data(), sizeof ha);
        std::memcpy(&hb, tb.data.data(), sizeof hb);
        // The header but for its bounds and the detail meshes' sizes, which may differ.
        for (int k = 0; k < 3; ++k)
            if (!near(ha.bmin[k], hb.bmin[k], tolerance) || !near(ha.bmax[k], hb.bmax[k], tolerance))
                return fail(which + ": the bounds differ");
        // Work on copies: ha and hb must keep their real detail counts, from which the section
        // offsets are computed below.
        dtMeshHeader ca = ha, cb = hb;
        for (dtMeshHeader* c : {&ca, &cb}) {
            std::fill(std::begin(c->bmin), std::end(c->bmin), 0.0f);
            std::fill(std::begin(c->bmax), std::end(c->bmax), 0.0f);
            c->detailVertCount = c->detailTriCount = 0;
        }
        // From here on both headers agree in their vertex, polygon, link and node counts, which is
        // why counts taken from ha may also bound the reads in tb.
        if (std::memcmp(&ca, &cb, sizeof ca) != 0) return fail(which + ": the headers differ");
        // The polygons themselves: their vertices within the tolerance, every other byte the same.
        const Sections sa = SectionsOf(ha), sb = SectionsOf(hb);
        for (size_t i = 0; i < size_t(ha.vertCount) * 3; ++i)
            if (!near(Get<float>(ta.data.data() + sa.verts + 4 * i), Get<float>(tb.data.data() + sb.verts + 4 * i),
                      tolerance))
                return fail(which + ": vertex " + std::to_string(i / 3) + " is elsewhere");
        auto same = [&](size_t fa, size_t fb, size_t bytes) {
            return std::memcmp(ta.data.data() + fa, tb.data.data() + fb, bytes) == 0;
        };
        // The span runs up to the detail section, so it takes in the links stored behind the
        // polygons as well.
        if (!same(sa.polys, sb.polys, sa.detail - sa.polys)) return fail(which + ": the polygons differ");
        // Runs to the end of the tile, so a differing off-mesh connection is reported here too.
        // The two starts may differ, because the detail sections before them may differ in size,
        // but the lengths are equal.
        if (!same(sa.bv, sb.bv, sa.end - sa.bv)) return fail(which + ": the bounding trees differ");
    }
    // The detail meshes, which only refine the ground's height over each polygon: the same height
    // over every polygon at every point of a grid a metre and a half apart. The polygons are the same,
    // so a polygon of one mesh is the polygon of the same id in the other.
    NavMeshSettings settings;
    settings.tileSize = a.tileSize;
    NavMesh ma(settings), mb(settings);
    if (!ma.AddTiles(a) || !mb.AddTiles(b)) return fail("the tiles do not load");
    // Detour's own allocator made the queries, so its own function must free them. They are
    // declared after the meshes and thus destroyed before them, as a query keeps a pointer to its
    // mesh. No path is searched here, so a small pool of 64 nodes is enough.
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> qa(dtAllocNavMeshQuery(), dtFreeNavMeshQuery),
        qb(dtAllocNavMeshQuery(), dtFreeNavMeshQuery);
    if (!qa || !qb || dtStatusFailed(qa->init(ma.DetourMesh(), 64)) || dtStatusFailed(qb->init(mb.DetourMesh(), 64)))
        return fail("no navigation query could be made");
    dtQueryFilter filter;
    for (const NavTile& tile : a.tiles) {
        dtMeshHeader h;
        std::memcpy(&h, tile.data.data(), sizeof h);
        // Half sizes of a thin column through the tile's whole height, with a metre to spare at
        // each end. With bounds from 10 to 30 in height, the centre is 20 and the half height 11,
        // so the column reaches from 9 to 31 and meets floors lying above one another.
        const float extent[3] = {0.001f, (h.bmax[1] - h.bmin[1]) / 2 + 1, 0.001f};
        // Samples start at the tile's low corner: a tile 62.5 wide gets 42 a side, the last one
        // 61.5 from that corner.
        for (float z = h.bmin[2]; z <= h.bmax[2]; z += 1.5f)
            for (float x = h.bmin[0]; x <= h.bmax[0]; x += 1.5f) {
                const float at[3] = {x, (h.bmin[1] + h.bmax[1]) / 2, z};
                dtPolyRef polys[32];
                int count = 0;
                qa->queryPolygons(at, extent, &filter, polys, &count, 32);
                for (int k = 0; k < count; ++k) {
                    float ya = 0, yb = 0;
                    // queryPolygons goes by bounding boxes, so a polygon it returns need not lie
                    // under the point, and getPolyHeight then fails. Failing in both meshes counts
                    // as agreement; failing in one is a difference.
                    const bool over = dtStatusSucceed(qa->getPolyHeight(polys[k], at, &ya));
                    if (over != dtStatusSucceed(qb->getPolyHeight(polys[k], at, &yb)))
                        return fail("the ground at " + std::to_string(x) + ", " + std::to_string(z) +
                                    " is in one only");
                    if (over && !near(ya, yb, heightTolerance))
                        return fail("the ground at " + std::to_string(x) + ", " + std::to_string(z) + " is at height " +
                                    std::to_string(ya) + " in one and " + std::to_string(yb) + " in the other");
                }
            }
    }
    // One figure covers bounds, vertices and heights, although heights have a tolerance of their
    // own.
    if (maxDelta) *maxDelta = largest;
    return true;
}

// The steps build on each other: enough bytes for a header, then a header of the right kind, then
// counts within range, then a size that matches those counts. Only after that may ValidateContents
// read the sections without testing the length again.
bool NavTileSet::ValidateTile(const NavTile& tile, std::string& error)
{
    if (tile.data.size() < sizeof(dtMeshHeader)) {
        error = "tile data too short";
        return false;
    }
    dtMeshHeader h;
    std::memcpy(&h, tile.data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        error = "not Detour tile data of this version";
        return false;
    }
    // The cell is stored twice, in the file's record and in Detour's header, and both must agree.
    // Layer 0 means one tile per grid cell.
    if (h.x != tile.x || h.y != tile.y || h.layer != 0) {
        error = "tile data is for another grid cell";
        return false;
    }
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // The limit of 4,194,304 keeps the int products below from overflowing: that many polygons of
    // 32 bytes come to about 134 million. The sum of the sections is taken in 64 bits.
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
    if (expected != int64_t(tile.data.size())) {
        error = "tile data size does not match its header";
        return false;
    }
    return ValidateContents(h, tile.data, error);
}

// Every index the tile carries, checked before Detour follows any of them: Detour trusts its own
// data and reads wherever an index points.
bool NavTileSet::ValidateContents(const dtMeshHeader& h, const std::vector<uint8_t>& data, std::string& error)
{
    auto fail = [&error](const std::string& why) {
        error = why;
        return false;
    };
    // Section starts, as in the size check above; elements are copied out, the blob may be unaligned.
    size_t at = dtAlign4(sizeof(dtMeshHeader));
    auto section = [&at](size_t bytes) {
        const size_t start = at;
        at += dtAlign4(int(bytes));
        return start;
    };
    const size_t vertsAt = section(sizeof(float) * 3 * size_t(h.vertCount));
    const size_t polysAt = section(sizeof(dtPoly) * size_t(h.polyCount));
    // The start is not kept, because Detour builds the links itself when it adds the tile. The
    // call must stay, as it moves the position past that section.
    section(sizeof(dtLink) * size_t(h.maxLinkCount));
    const size_t detailAt = section(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    const size_t detailVertsAt = section(sizeof(float) * 3 * size_t(h.detailVertCount));
    const size_t detailTrisAt = section(4 * size_t(h.detailTriCount));
    const size_t bvAt = section(sizeof(dtBVNode) * size_t(h.bvNodeCount));
    const size_t offMeshAt = section(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
    // T may be an array, and its size is the step: float v[3] steps by 12 bytes, uint8_t tri[4] by
    // 4. The index must be below the section's count, which is not tested here.
    auto item = [&data]<class T>(size_t start, int i, T& out) {
        std::memcpy(&out, data.data() + start + sizeof(T) * size_t(i), sizeof(T));
    };
    auto inWorld = [](float v) { return std::isfinite(v) && std::abs(v) <= kWorldReach; };

    for (int a = 0; a < 3; ++a)
        if (!inWorld(h.bmin[a]) || !inWorld(h.bmax[a]) || h.bmin[a] > h.bmax[a]) return fail("bounds out of the world");
    for (float v : {h.walkableHeight, h.walkableRadius, h.walkableClimb})
        if (!inWorld(v) || v < 0) return fail("agent sizes out of range");
    // Queries quantise points inside the bounds to 16 bits with this factor.
    const float extent = std::max({h.bmax[0] - h.bmin[0], h.bmax[1] - h.bmin[1], h.bmax[2] - h.bmin[2]});
    // For a tile 62.5 across, a factor of 4 gives 250 and passes; a factor of 2000 gives 125000,
    // more than 16 bits hold.
    if (!std::isfinite(h.bvQuantFactor) || h.bvQuantFactor < 0 || h.bvQuantFactor * extent >= 65534.0f)
        return fail("bounding-tree quantisation out of range");
    // Detour ends its list of free links by writing to entry maxLinkCount - 1, which with no links
    // would lie before the section.
    if (h.maxLinkCount < 1) return fail("no room for links");
    const int ground = h.offMeshBase;  // polygons below it are ground, the rest off-mesh connections
    if (ground < 0 || ground > h.polyCount || h.polyCount - ground != h.offMeshConCount)
        return fail("off-mesh connections do not match the polygons");
    // Detail mesh i belongs to polygon i. Off-mesh polygons come last and have none, so only the
    // ground polygons are counted.
    if (h.detailMeshCount < ground) return fail("fewer detail meshes than polygons");

    // One loop covers both vertex sections: with 100 polygon vertices, i = 103 is detail vertex 3.
    for (int i = 0; i < h.vertCount + h.detailVertCount; ++i) {
        float v[3];
        const bool detail = i >= h.vertCount;
        item(detail ? detailVertsAt : vertsAt, detail ? i - h.vertCount : i, v);
        if (!inWorld(v[0]) || !inWorld(v[1]) || !inWorld(v[2]))
            return fail(std::string(detail ? "detail " : "") + "vertex " +
                        std::to_string(detail ? i - h.vertCount : i) + " out of the world");
    }
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly p;
        item(polysAt, i, p);
        const std::string which = "polygon " + std::to_string(i);
        const bool offMesh = i >= ground;
        if (p.getType() != (offMesh ? DT_POLYTYPE_OFFMESH_CONNECTION : DT_POLYTYPE_GROUND))
            return fail(which + " is of the wrong kind");
        // This also bounds j below, since verts and neis have DT_VERTS_PER_POLYGON entries.
        if (offMesh ? p.vertCount != 2 : p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
            return fail(which + " has " + std::to_string(p.vertCount) + " vertices");
        for (int j = 0; j < p.vertCount; ++j) {
            if (p.verts[j] >= h.vertCount) return fail(which + ": vertex index out of range");
            if (offMesh) continue;
            // 0 means no neighbour, and a plain value is the neighbour's index plus one: with 10
            // ground polygons, 10 names polygon 9 and 11 is refused. With DT_EXT_LINK set, the low
            // byte is instead the side of the tile the edge lies on, 0 to 7.
            const unsigned short n = p.neis[j];
            if (n & DT_EXT_LINK ? (n & 0x7f00) != 0 || (n & 0xff) > 7 : n > ground)
                return fail(which + ": neighbour out of range");
        }
        if (offMesh) continue;
        dtPolyDetail d;
        item(detailAt, i, d);
        // Added in 64 bits, because a base near the top of 32 bits would wrap around to a small
        // number and pass.
        if (uint64_t(d.vertBase) + d.vertCount > uint64_t(h.detailVertCount) ||
            uint64_t(d.triBase) + d.triCount > uint64_t(h.detailTriCount))
            return fail(which + ": detail mesh out of range");
        // Detour's nearest point on a polygon walks its detail triangles' outline edges and reads the
        // nearest one it found: a polygon needs triangles, of three corners, with an outline edge.
        bool outline = false;
        for (int t = 0; t < d.triCount; ++t) {
            uint8_t tri[4];
            item(detailTrisAt, int(d.triBase) + t, tri);
            // Low indices are the polygon's own vertices, the rest its detail vertices: with 5 and
            // 2 of them, 0 to 6 are valid and 6 is the second detail vertex.
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= p.vertCount + d.vertCount) return fail(which + ": detail triangle index out of range");
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
                return fail(which + ": a detail triangle repeats a corner");
            // The fourth byte packs two bits for each edge, so a value of 4 marks edge 1 as
            // outline.
            for (int e = 0; e < 3; ++e)
                outline = outline || (dtGetDetailTriEdgeFlags(tri[3], e) & DT_DETAIL_EDGE_BOUNDARY);
        }
        // A polygon without detail triangles ends up here too, as the loop never ran.
        if (!outline) return fail(which + ": the detail mesh has no outline edge");
    }
    // A negative i tells how far to jump when the subtree is skipped. Among 7 nodes, node 4 may
    // hold -3, which leads to 7, the end; -4 would lead past it. INT32_MIN is refused because it
    // has no positive counterpart in 32 bits.
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode n;
        item(bvAt, i, n);
        // A leaf names a polygon; an inner node how many nodes its subtree spans.
        if (n.i >= 0 ? n.i >= h.polyCount : n.i == INT32_MIN || i - int64_t(n.i) > h.bvNodeCount)
            return fail("bounding-tree node " + std::to_string(i) + " out of range");
    }
    // Detour finds a connection by its polygon's index less offMeshBase, so the order must match:
    // with 10 ground polygons, connection 1 has to name polygon 11. pos holds both end points.
    for (int i = 0; i < h.offMeshConCount; ++i) {
        dtOffMeshConnection c;
        item(offMeshAt, i, c);
        bool placed = inWorld(c.rad) && c.rad >= 0;
        for (float v : c.pos) placed = placed && inWorld(v);
        if (c.poly != ground + i || !placed) return fail("off-mesh connection " + std::to_string(i) + " out of range");
    }
    return true;
}
