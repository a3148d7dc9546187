#include "engine/nav/NavMesh.h"

#include "engine/core/Log.h"

#include "DetourAlloc.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

static_assert(sizeof(dtTileRef) == sizeof(uint32_t), "this build keeps Detour's 32-bit references");

namespace {

constexpr int kPathNodes = 4096;  // search nodes of one FindPath
constexpr int kPathPolys = 512;   // polygons along one path, and its corners

// The vertex k of a polygon's detail triangle t, as ClosestOnPoly reads it.
const float* DetailVertex(const dtMeshTile& tile, const dtPoly& poly, const dtPolyDetail& pd, unsigned char k)
{
    return k < poly.vertCount ? &tile.verts[poly.verts[k] * 3]
                              : &tile.detailVerts[(pd.vertBase + k - poly.vertCount) * 3];
}

}  // namespace

// A tile the nearest-point search may visit, with the smallest squared distance anything in it can have.
struct NavMesh::Candidate {
    float d2;
    const TileIndex* index;
};

// Where a tile's walkable polygons lie, built when the tile is added: the bounds of each polygon's
// detail triangles, quantised to the tile's bounds, and a grid of cells (about 4 m) listing the
// polygons whose bounds reach into each. The nearest-point search reads these small arrays in
// order instead of walking Detour's tree across the tile's data.
struct NavMesh::TileIndex {
    struct Box {
        uint16_t lo[3], hi[3];  // in steps from the tile's lower corner, rounded outwards
        uint16_t flags;         // the polygon's area flags; 0 for what is never sampled
        uint8_t cell[4];        // grid cells it reaches: x0, z0, x1, z1 (inclusive)
        int16_t normal[3];      // about the polygon's normal, times 32767
        uint16_t poly;          // its index in the tile
        float slab[2];          // least and most dot(normal, v) of its detail vertices
    };
    static constexpr float kCell = 4.0f;
    static constexpr int kMaxCells = 64;  // per side

    const dtMeshTile* tile = nullptr;
    Vec3 lo{0}, hi{0};  // bounds of every walkable detail triangle
    Vec3 step{1};       // one box step per axis
    float cell = kCell;
    int cols = 1, rows = 1;
    std::vector<uint32_t> cellStart;  // cols * rows + 1 offsets into polys, row by row (z), then x
    std::vector<uint16_t> polys;      // indices into boxes
    std::vector<Box> boxes;           // one per polygon that can be sampled, in grid order

    // Squared distance from p to the polygon's bounds, widened by a millimetre against rounding.
    float Distance2(const Box& b, Vec3 p) const
    {
        constexpr float e = 1e-3f;
        const float dx = std::max({lo.x + b.lo[0] * step.x - e - p.x, p.x - (lo.x + b.hi[0] * step.x) - e, 0.0f});
        const float dy = std::max({lo.y + b.lo[1] * step.y - e - p.y, p.y - (lo.y + b.hi[1] * step.y) - e, 0.0f});
        const float dz = std::max({lo.z + b.lo[2] * step.z - e - p.z, p.z - (lo.z + b.hi[2] * step.z) - e, 0.0f});
        // Across the polygon's slab: a nearly flat polygon on a slope is much nearer its plane
        // than its box says.
        const float s = (b.normal[0] * p.x + b.normal[1] * p.y + b.normal[2] * p.z) * (1.0f / 32767.0f);
        const float across = std::max({b.slab[0] - s, s - b.slab[1], 0.0f}) * 0.9999f - e;
        return std::max(dx * dx + dy * dy + dz * dz, across > 0 ? across * across : 0.0f);
    }

    static std::unique_ptr<TileIndex> Build(const dtMeshTile& t)
    {
        auto index = std::make_unique<TileIndex>();
        TileIndex& x = *index;
        x.tile = &t;
        const int n = t.header->polyCount;
        const float inf = std::numeric_limits<float>::infinity();
        std::vector<Vec3> lo(static_cast<size_t>(n), Vec3(inf)), hi(static_cast<size_t>(n), Vec3(-inf));
        Vec3 all0(inf), all1(-inf);
        for (int i = 0; i < n; ++i) {
            const dtPoly& poly = t.polys[i];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& pd = t.detailMeshes[i];
            for (int j = 0; j < pd.triCount; ++j)
                for (int k = 0; k < 3; ++k) {
                    const Vec3 v = glm::make_vec3(DetailVertex(t, poly, pd, t.detailTris[(pd.triBase + j) * 4 + k]));
                    lo[i] = glm::min(lo[i], v);
                    hi[i] = glm::max(hi[i], v);
                }
            if (pd.triCount > 0) {
                all0 = glm::min(all0, lo[i]);
                all1 = glm::max(all1, hi[i]);
            }
        }
        std::vector<Box> boxes(static_cast<size_t>(n), Box{});
        if (!(all0.x <= all1.x)) {  // nothing to sample
            x.cellStart.assign(2, 0);
            x.hi = x.lo = Vec3(0);
            return index;
        }
        x.lo = all0;
        x.hi = all1;
        x.step = glm::max((all1 - all0) / 65535.0f, Vec3(1e-6f));
        x.cols = std::clamp(int(std::ceil((all1.x - all0.x) / kCell)), 1, kMaxCells);
        x.rows = std::clamp(int(std::ceil((all1.z - all0.z) / kCell)), 1, kMaxCells);
        x.cell = std::max((all1.x - all0.x) / x.cols, (all1.z - all0.z) / x.rows);
        x.cell = std::max(x.cell, 1e-3f);
        auto cellOf = [&](float v, float origin, int count) {
            return std::clamp(int((v - origin) / x.cell), 0, count - 1);
        };
        std::vector<uint32_t> count(size_t(x.cols) * x.rows + 1, 0);
        for (int i = 0; i < n; ++i) {
            if (!(lo[i].x <= hi[i].x)) continue;
            Box& b = boxes[i];
            b.poly = uint16_t(i);
            for (int a = 0; a < 3; ++a) {
                b.lo[a] = uint16_t(std::clamp(std::floor((lo[i][a] - all0[a]) / x.step[a]), 0.0f, 65535.0f));
                b.hi[a] = uint16_t(std::clamp(std::ceil((hi[i][a] - all0[a]) / x.step[a]), 0.0f, 65535.0f));
            }
            b.flags = t.polys[i].flags;
            const dtPoly& poly = t.polys[i];
            const dtPolyDetail& pd = t.detailMeshes[i];
            Vec3 normal(0);
            for (int j = 0; j < pd.triCount; ++j) {
                const unsigned char* tri = &t.detailTris[(pd.triBase + j) * 4];
                const Vec3 a = glm::make_vec3(DetailVertex(t, poly, pd, tri[0]));
                const Vec3 u = glm::make_vec3(DetailVertex(t, poly, pd, tri[1])) - a;
                const Vec3 v = glm::make_vec3(DetailVertex(t, poly, pd, tri[2])) - a;
                const Vec3 c = glm::cross(u, v);
                normal += c.y < 0 ? -c : c;
            }
            const float nl = glm::length(normal);
            normal = nl > 1e-6f ? normal / nl : Vec3(0, 1, 0);
            for (int a = 0; a < 3; ++a)
                b.normal[a] = int16_t(std::lround(std::clamp(normal[a], -1.0f, 1.0f) * 32767.0f));
            const Vec3 nq = Vec3(b.normal[0], b.normal[1], b.normal[2]) * (1.0f / 32767.0f);
            b.slab[0] = INFINITY;
            b.slab[1] = -INFINITY;
            for (int j = 0; j < pd.triCount; ++j)
                for (int k = 0; k < 3; ++k) {
                    const float d =
                        glm::dot(nq, glm::make_vec3(DetailVertex(t, poly, pd, t.detailTris[(pd.triBase + j) * 4 + k])));
                    b.slab[0] = std::min(b.slab[0], d);
                    b.slab[1] = std::max(b.slab[1], d);
                }
            b.cell[0] = uint8_t(cellOf(lo[i].x, all0.x, x.cols));
            b.cell[1] = uint8_t(cellOf(lo[i].z, all0.z, x.rows));
            b.cell[2] = uint8_t(cellOf(hi[i].x, all0.x, x.cols));
            b.cell[3] = uint8_t(cellOf(hi[i].z, all0.z, x.rows));
            for (int cz = b.cell[1]; cz <= b.cell[3]; ++cz)
                for (int cx = b.cell[0]; cx <= b.cell[2]; ++cx) ++count[size_t(cz) * x.cols + cx];
            x.boxes.push_back(b);
        }
        // Polygons of one cell lie together, so that a cell's boxes share cache lines.
        std::stable_sort(x.boxes.begin(), x.boxes.end(), [](const Box& a, const Box& b) {
            return a.cell[1] != b.cell[1] ? a.cell[1] < b.cell[1] : a.cell[0] < b.cell[0];
        });
        x.cellStart.assign(count.size(), 0);
        for (size_t c = 0; c + 1 < count.size(); ++c) x.cellStart[c + 1] = x.cellStart[c] + count[c];
        x.polys.resize(x.cellStart.back());
        std::vector<uint32_t> fill(x.cellStart.begin(), x.cellStart.end() - 1);
        for (size_t i = 0; i < x.boxes.size(); ++i) {
            const Box& b = x.boxes[i];
            for (int cz = b.cell[1]; cz <= b.cell[3]; ++cz)
                for (int cx = b.cell[0]; cx <= b.cell[2]; ++cx) x.polys[fill[size_t(cz) * x.cols + cx]++] = uint16_t(i);
        }
        return index;
    }
};

namespace {

float BoxDistance2(Vec3 p, Vec3 lo, Vec3 hi)
{
    const Vec3 d = glm::max(glm::max(lo - p, p - hi), Vec3(0));
    return glm::dot(d, d);
}

}  // namespace

NavMesh::NavMesh(const NavMeshSettings& s) : settings(s)
{
    dtNavMeshParams params{};
    params.orig[0] = params.orig[1] = params.orig[2] = 0;
    params.tileWidth = params.tileHeight = s.tileSize;
    params.maxTiles = s.maxTiles;
    params.maxPolys = s.maxPolysPerTile;
    mesh = dtAllocNavMesh();
    if (!(s.tileSize > 0) || s.maxTiles <= 0 || s.maxPolysPerTile <= 0 || !mesh ||
        dtStatusFailed(mesh->init(&params))) {
        Log::Error("NavMesh: settings refused (tile size " + std::to_string(s.tileSize) + ", " +
                   std::to_string(s.maxTiles) + " tiles of " + std::to_string(s.maxPolysPerTile) +
                   " polygons leave too few id bits)");
        dtFreeNavMesh(mesh);
        mesh = nullptr;
        return;
    }
    tileIndex.resize(size_t(s.maxTiles));
}

// Made again in the same place, so the queries and the crowd that point at it stay pointed at it.
bool NavMesh::Regrid(float tileSize)
{
    dtNavMeshParams params{};
    params.tileWidth = params.tileHeight = tileSize;
    params.maxTiles = settings.maxTiles;
    params.maxPolys = settings.maxPolysPerTile;
    mesh->~dtNavMesh();
    new (mesh) dtNavMesh();
    if (dtStatusFailed(mesh->init(&params))) return false;
    settings.tileSize = tileSize;
    for (auto& index : tileIndex) index.reset();
    return true;
}

NavMesh::~NavMesh()
{
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

int NavMesh::AddTiles(const std::string& path)
{
    NavTileSet set;
    std::string error;
    if (!NavTileSet::Load(path, set, error)) {
        Log::Error("NavMesh: cannot load " + error);
        return 0;
    }
    return AddTiles(set);
}

int NavMesh::AddTiles(const NavTileSet& set)
{
    int handle = BeginTiles(set);
    if (handle) AddSomeTiles(handle, std::numeric_limits<double>::infinity());
    return handle;
}

int NavMesh::BeginTiles(NavTileSet set)
{
    auto fail = [](const std::string& why) {
        Log::Error("NavMesh: tiles refused: " + why);
        return 0;
    };
    if (!mesh) return fail("the navigation mesh was not created");
    // An empty mesh takes the grid of the first tiles it is given: the world's pieces are baked on
    // the world's one grid, whatever the default.
    if (std::abs(set.tileSize - settings.tileSize) > 1e-3f && loaded.empty() && adding.empty() && set.tileSize > 0 &&
        !Regrid(set.tileSize))
        return fail("cannot make the mesh over " + std::to_string(set.tileSize) + " m tiles");
    if (std::abs(set.tileSize - settings.tileSize) > 1e-3f)
        return fail("baked for " + std::to_string(set.tileSize) + " m tiles, the mesh uses " +
                    std::to_string(settings.tileSize) + " m");
    std::string error;
    for (const NavTile& t : set.tiles) {
        if (!NavTileSet::ValidateTile(t, error))
            return fail("tile (" + std::to_string(t.x) + ", " + std::to_string(t.y) + "): " + error);
        dtMeshHeader h;
        std::memcpy(&h, t.data.data(), sizeof h);
        if (h.polyCount > settings.maxPolysPerTile)
            return fail("tile (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ") has " +
                        std::to_string(h.polyCount) + " polygons, more than " +
                        std::to_string(settings.maxPolysPerTile));
    }
    const int handle = nextHandle++;
    loaded[handle];
    adding[handle].set = std::move(set);
    return handle;
}

bool NavMesh::AddSomeTiles(int& handle, double ms)
{
    auto it = adding.find(handle);
    if (it == adding.end()) return true;
    std::vector<uint32_t>& refs = loaded[handle];
    Adding& a = it->second;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto spent = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    // The first tile of a call goes in whenever there is any time: judged by the last tile's time
    // alone, a slow one (a slow phone, a busy core) would stop every later call with a budget under it.
    for (bool first = true; a.next < a.set.tiles.size(); first = false) {
        if (!std::isinf(ms) && (ms <= 0 || (!first && spent() + std::min(tileMs, 1.0) >= ms))) return false;
        const auto tileStart = Clock::now();
        const NavTile& t = a.set.tiles[a.next];
        auto* data = static_cast<unsigned char*>(dtAlloc(int(t.data.size()), DT_ALLOC_PERM));
        std::memcpy(data, t.data.data(), t.data.size());
        dtTileRef ref = 0;
        const dtStatus status = mesh->addTile(data, int(t.data.size()), DT_TILE_FREE_DATA, 0, &ref);
        if (dtStatusFailed(status)) {
            dtFree(data);
            const std::string where = "tile (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ")";
            std::string why = where + " could not be added";
            if (status & DT_ALREADY_OCCUPIED) why = where + " is already loaded by another piece";
            else if (status & DT_OUT_OF_MEMORY)
                why = where + ": all " + std::to_string(settings.maxTiles) + " tile slots are in use";
            Log::Error("NavMesh: tiles refused: " + why);
            RemoveTiles(handle);
            handle = 0;
            return true;
        }
        refs.push_back(ref);
        ++loadedTiles;
        tileIndex[size_t(Slot(mesh->getTileByRef(ref)))] = TileIndex::Build(*mesh->getTileByRef(ref));
        ++a.next;
        tileMs = std::chrono::duration<double, std::milli>(Clock::now() - tileStart).count();
    }
    adding.erase(it);
    return true;
}

void NavMesh::RemoveTiles(int handle)
{
    auto it = loaded.find(handle);
    if (it == loaded.end()) return;
    for (uint32_t r : it->second) {
        if (const dtMeshTile* tile = mesh->getTileByRef(r)) tileIndex[size_t(Slot(tile))].reset();
        mesh->removeTile(r, nullptr, nullptr);
    }
    loadedTiles -= int(it->second.size());
    loaded.erase(it);
    adding.erase(handle);
}

int NavMesh::TileCount() const { return loadedTiles; }

float NavMesh::ClosestOnPoly(const dtMeshTile& tile, int polyIndex, Vec3 p, float best2, Vec3& closest) const
{
    const dtPoly& poly = tile.polys[polyIndex];
    const dtPolyDetail& pd = tile.detailMeshes[polyIndex];
    for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* t = &tile.detailTris[(pd.triBase + j) * 4];
        Vec3 v[3];
        for (int k = 0; k < 3; ++k) v[k] = glm::make_vec3(DetailVertex(tile, poly, pd, t[k]));
        if (BoxDistance2(p, glm::min(v[0], glm::min(v[1], v[2])), glm::max(v[0], glm::max(v[1], v[2]))) >= best2)
            continue;
        const Vec3 c = ClosestOnTriangle(p, v[0], v[1], v[2]);
        const Vec3 d = c - p;
        const float d2 = glm::dot(d, d);
        if (d2 < best2) {
            best2 = d2;
            closest = c;
        }
    }
    return best2;
}

int NavMesh::Slot(const dtMeshTile* tile) const
{
    const dtNavMesh* m = mesh;
    return int(tile - m->getTile(0));
}

// The nearest polygon of one tile: its grid's cells ring by ring outwards from the point's cell,
// skipping cells too far away, each ring's polygons nearest bounds first, until no cell further
// out can hold anything nearer than the best found so far.
bool NavMesh::SampleTile(const TileIndex& x, Vec3 p, uint16_t flags, float& best2, Vec3& bestPoint) const
{
    struct Entry {
        float d2;
        uint16_t poly;
    };
    thread_local std::vector<Entry> near;
    thread_local std::vector<uint32_t> seen;  // per polygon: the visit that last looked at it
    thread_local uint32_t visit = 0;
    if (seen.size() < x.boxes.size()) seen.resize(x.boxes.size(), visit);
    if (++visit == 0) {  // wrapped: start the marks over
        std::fill(seen.begin(), seen.end(), 0);
        visit = 1;
    }
    const float dy = std::max({x.lo.y - p.y, p.y - x.hi.y, 0.0f});
    const float dy2 = dy * dy;
    bool found = false;
    const int cx = std::clamp(int(std::floor((p.x - x.lo.x) / x.cell)), 0, x.cols - 1);
    const int cz = std::clamp(int(std::floor((p.z - x.lo.z) / x.cell)), 0, x.rows - 1);
    for (int r = 0;; ++r) {
        // The nearest any cell r or more steps away can be: along x or along z, to whichever side
        // still has cells.
        const bool left = cx - r >= 0, right = cx + r < x.cols, down = cz - r >= 0, up = cz + r < x.rows;
        if (!left && !right && !down && !up) break;
        if (r > 0) {
            float bound = INFINITY;
            if (left) bound = std::min(bound, p.x - (x.lo.x + (cx - r + 1) * x.cell));
            if (right) bound = std::min(bound, x.lo.x + (cx + r) * x.cell - p.x);
            if (down) bound = std::min(bound, p.z - (x.lo.z + (cz - r + 1) * x.cell));
            if (up) bound = std::min(bound, x.lo.z + (cz + r) * x.cell - p.z);
            bound = std::max(bound - 1e-3f, 0.0f);
            if (bound * bound + dy2 > best2) break;
        }
        near.clear();
        const int x0 = std::max(cx - r, 0), x1 = std::min(cx + r, x.cols - 1);
        const int z0 = std::max(cz - r, 0), z1 = std::min(cz + r, x.rows - 1);
        for (int z = z0; z <= z1; ++z) {
            const bool edgeRow = z == cz - r || z == cz + r;
            const float ddz = std::max({x.lo.z + z * x.cell - p.z, p.z - (x.lo.z + (z + 1) * x.cell), 0.0f});
            for (int c = x0; c <= x1; ++c) {
                if (!edgeRow && c != cx - r && c != cx + r) {
                    c = std::max(c, cx + r - 1);  // the ring's inside was done before
                    continue;
                }
                const float ddx = std::max({x.lo.x + c * x.cell - p.x, p.x - (x.lo.x + (c + 1) * x.cell), 0.0f});
                if (ddx * ddx + ddz * ddz + dy2 > best2 * 1.0001f + 1e-4f)
                    continue;  // nothing in this cell can be nearer
                const size_t cell = size_t(z) * x.cols + c;
                for (uint32_t k = x.cellStart[cell]; k < x.cellStart[cell + 1]; ++k) {
                    const uint16_t box = x.polys[k];
                    if (seen[box] == visit) continue;
                    seen[box] = visit;
                    const TileIndex::Box& b = x.boxes[box];
                    if (!(b.flags & flags)) continue;
                    const float d2 = x.Distance2(b, p);
                    if (d2 <= best2) near.push_back({d2, b.poly});
                }
            }
        }
        std::sort(near.begin(), near.end(), [](const Entry& a, const Entry& b) { return a.d2 < b.d2; });
        for (const Entry& e : near) {
            if (e.d2 > best2) break;
            // Anything at exactly maxDistance still counts: the bound is inclusive.
            const float d2 = ClosestOnPoly(*x.tile, e.poly, p, std::nextafter(best2, INFINITY), bestPoint);
            if (d2 <= best2) {
                best2 = d2;
                found = true;
            }
        }
    }
    return found;
}

// The nearest polygon in true 3D distance. Tiles are visited nearest first, skipping every tile,
// cell and polygon whose bounds cannot hold anything nearer than the best found so far.
bool NavMesh::SamplePosition(Vec3 point, float maxDistance, uint32_t areaMask, Vec3* outPoint) const
{
    if (!mesh || !(maxDistance >= 0) || !std::isfinite(point.x + point.y + point.z)) return false;
    const uint16_t flags = uint16_t(areaMask & 0xffff);
    if (flags == 0) return false;
    maxDistance = std::min(maxDistance, 1e6f);
    float best2 = maxDistance * maxDistance;
    bool found = false;
    Vec3 bestPoint(0);

    thread_local std::vector<Candidate> tiles;
    tiles.clear();
    auto addTile = [&](const dtMeshTile* t) {
        if (!t || !t->header) return;
        const TileIndex* x = tileIndex[size_t(Slot(t))].get();
        if (!x || x->polys.empty()) return;
        const float d2 = BoxDistance2(point, x->lo - Vec3(1e-3f), x->hi + Vec3(1e-3f));
        if (d2 <= best2) tiles.push_back({d2, x});
    };
    const float lo[3] = {point.x - maxDistance, point.y, point.z - maxDistance};
    const float hi[3] = {point.x + maxDistance, point.y, point.z + maxDistance};
    int tx0, tz0, tx1, tz1;
    mesh->calcTileLoc(lo, &tx0, &tz0);
    mesh->calcTileLoc(hi, &tx1, &tz1);
    if (int64_t(tx1 - tx0 + 1) * (tz1 - tz0 + 1) > int64_t(loadedTiles)) {
        const dtNavMesh* all = mesh;
        for (int i = 0; i < all->getMaxTiles(); ++i) addTile(all->getTile(i));
    } else {
        const dtMeshTile* at[8];
        for (int z = tz0; z <= tz1; ++z)
            for (int x = tx0; x <= tx1; ++x) {
                const int n = mesh->getTilesAt(x, z, at, 8);
                for (int i = 0; i < n; ++i) addTile(at[i]);
            }
    }
    std::sort(tiles.begin(), tiles.end(), [](const Candidate& a, const Candidate& b) { return a.d2 < b.d2; });

    for (const Candidate& tc : tiles) {
        if (tc.d2 > best2) break;
        found |= SampleTile(*tc.index, point, flags, best2, bestPoint);
    }
    if (found && outPoint) *outPoint = bestPoint;
    return found;
}

dtNavMeshQuery* NavMesh::Query() const
{
    if (!query && mesh) {
        query = dtAllocNavMeshQuery();
        if (query && dtStatusFailed(query->init(mesh, kPathNodes))) {
            dtFreeNavMeshQuery(query);
            query = nullptr;
        }
    }
    return query;
}

NavPath NavMesh::FindPath(Vec3 from, Vec3 to, uint32_t areaMask, std::vector<Vec3>& corners) const
{
    corners.clear();
    dtNavMeshQuery* q = Query();
    if (!q || !std::isfinite(from.x + from.y + from.z + to.x + to.y + to.z)) return NavPath::None;
    dtQueryFilter filter;
    filter.setIncludeFlags(uint16_t(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    const float snap[3] = {kPathSnap, kPathSnapUp, kPathSnap};
    dtPolyRef start = 0, end = 0;
    Vec3 a, b;
    if (dtStatusFailed(q->findNearestPoly(&from.x, snap, &filter, &start, &a.x)) || !start) return NavPath::None;
    if (dtStatusFailed(q->findNearestPoly(&to.x, snap, &filter, &end, &b.x)) || !end) return NavPath::None;

    dtPolyRef polys[kPathPolys];
    int polyCount = 0;
    const dtStatus found = q->findPath(start, end, &a.x, &b.x, &filter, polys, &polyCount, kPathPolys);
    if (dtStatusFailed(found) || polyCount == 0) return NavPath::None;
    // A partial path ends on the polygon nearest the end; its corners then run to the nearest
    // point of that polygon instead of to b.
    Vec3 last = b;
    const bool partial = (found & DT_PARTIAL_RESULT) || polys[polyCount - 1] != end;
    if (partial && dtStatusFailed(q->closestPointOnPoly(polys[polyCount - 1], &b.x, &last.x, nullptr)))
        return NavPath::None;

    float straight[kPathPolys * 3];
    int count = 0;
    if (dtStatusFailed(
            q->findStraightPath(&a.x, &last.x, polys, polyCount, straight, nullptr, nullptr, &count, kPathPolys)) ||
        count == 0)
        return NavPath::None;
    corners.reserve(size_t(count));
    for (int i = 0; i < count; ++i) corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return partial ? NavPath::Partial : NavPath::Complete;
}
