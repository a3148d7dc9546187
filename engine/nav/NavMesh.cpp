#include "engine/nav/NavMesh.h"

#include "engine/core/Log.h"

#include "DetourAlloc.h"
#include "DetourNavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert(sizeof(dtTileRef) == sizeof(uint32_t), "this build keeps Detour's 32-bit references");

// A tile the nearest-point search may visit, with the smallest squared distance anything in it can have.
struct NavMesh::Candidate {
    float d2;
    const dtMeshTile* tile;
};

namespace {

float BoxDistance2(Vec3 p, Vec3 lo, Vec3 hi)
{
    const Vec3 d = glm::max(glm::max(lo - p, p - hi), Vec3(0));
    return glm::dot(d, d);
}

Vec3 ClosestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c)
{
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const Vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

int SubtreeSize(const dtBVNode& n)
{
    return n.i >= 0 ? 1 : -n.i;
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
    if (!(s.tileSize > 0) || s.maxTiles <= 0 || s.maxPolysPerTile <= 0 || !mesh || dtStatusFailed(mesh->init(&params))) {
        Log::Error("NavMesh: settings refused (tile size " + std::to_string(s.tileSize) + ", " +
                   std::to_string(s.maxTiles) + " tiles of " + std::to_string(s.maxPolysPerTile) +
                   " polygons leave too few id bits)");
        dtFreeNavMesh(mesh);
        mesh = nullptr;
    }
}

NavMesh::~NavMesh()
{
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
    auto fail = [](const std::string& why) {
        Log::Error("NavMesh: tiles refused: " + why);
        return 0;
    };
    if (!mesh)
        return fail("the navigation mesh was not created");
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
                        std::to_string(h.polyCount) + " polygons, more than " + std::to_string(settings.maxPolysPerTile));
    }

    std::vector<uint32_t> refs;
    for (const NavTile& t : set.tiles) {
        auto* data = static_cast<unsigned char*>(dtAlloc(int(t.data.size()), DT_ALLOC_PERM));
        std::memcpy(data, t.data.data(), t.data.size());
        dtTileRef ref = 0;
        const dtStatus status = mesh->addTile(data, int(t.data.size()), DT_TILE_FREE_DATA, 0, &ref);
        if (dtStatusFailed(status)) {
            dtFree(data);
            for (uint32_t r : refs)
                mesh->removeTile(r, nullptr, nullptr);
            const std::string where = "tile (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ")";
            if (status & DT_ALREADY_OCCUPIED)
                return fail(where + " is already loaded by another piece");
            if (status & DT_OUT_OF_MEMORY)
                return fail(where + ": all " + std::to_string(settings.maxTiles) + " tile slots are in use");
            return fail(where + " could not be added");
        }
        refs.push_back(ref);
    }
    const int handle = nextHandle++;
    loadedTiles += int(refs.size());
    loaded[handle] = std::move(refs);
    return handle;
}

void NavMesh::RemoveTiles(int handle)
{
    auto it = loaded.find(handle);
    if (it == loaded.end())
        return;
    for (uint32_t r : it->second)
        mesh->removeTile(r, nullptr, nullptr);
    loadedTiles -= int(it->second.size());
    loaded.erase(it);
}

int NavMesh::TileCount() const
{
    return loadedTiles;
}

float NavMesh::ClosestOnPoly(const dtMeshTile& tile, int polyIndex, Vec3 p, float best2, Vec3& closest) const
{
    const dtPoly& poly = tile.polys[polyIndex];
    const dtPolyDetail& pd = tile.detailMeshes[polyIndex];
    for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* t = &tile.detailTris[(pd.triBase + j) * 4];
        Vec3 v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = glm::make_vec3(t[k] < poly.vertCount ? &tile.verts[poly.verts[t[k]] * 3]
                                                        : &tile.detailVerts[(pd.vertBase + t[k] - poly.vertCount) * 3]);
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

// The nearest polygon in true 3D distance. Tiles are visited nearest first, and within each its
// bounding-volume tree depth first, nearer child first, skipping every box that cannot hold
// anything nearer than the best found so far.
bool NavMesh::SamplePosition(Vec3 point, float maxDistance, uint32_t areaMask, Vec3* outPoint) const
{
    if (!mesh || !(maxDistance >= 0) || !std::isfinite(point.x + point.y + point.z))
        return false;
    const uint16_t flags = uint16_t(areaMask & 0xffff);
    if (flags == 0)
        return false;
    maxDistance = std::min(maxDistance, 1e6f);
    float best2 = maxDistance * maxDistance;
    bool found = false;
    Vec3 bestPoint(0);

    thread_local std::vector<Candidate> tiles;
    tiles.clear();
    auto addTile = [&](const dtMeshTile* t) {
        if (!t || !t->header || t->header->bvNodeCount == 0)   // NavBaker always builds the tree
            return;
        const Vec3 margin(t->header->walkableClimb + 0.5f);
        const float d2 = BoxDistance2(point, glm::make_vec3(t->header->bmin) - margin, glm::make_vec3(t->header->bmax) + margin);
        if (d2 <= best2)
            tiles.push_back({d2, t});
    };
    const float lo[3] = {point.x - maxDistance, point.y, point.z - maxDistance};
    const float hi[3] = {point.x + maxDistance, point.y, point.z + maxDistance};
    int tx0, tz0, tx1, tz1;
    mesh->calcTileLoc(lo, &tx0, &tz0);
    mesh->calcTileLoc(hi, &tx1, &tz1);
    if (int64_t(tx1 - tx0 + 1) * (tz1 - tz0 + 1) > int64_t(loadedTiles)) {
        const dtNavMesh* all = mesh;
        for (int i = 0; i < all->getMaxTiles(); ++i)
            addTile(all->getTile(i));
    } else {
        const dtMeshTile* at[8];
        for (int z = tz0; z <= tz1; ++z)
            for (int x = tx0; x <= tx1; ++x) {
                const int n = mesh->getTilesAt(x, z, at, 8);
                for (int i = 0; i < n; ++i)
                    addTile(at[i]);
            }
    }
    std::sort(tiles.begin(), tiles.end(), [](const Candidate& a, const Candidate& b) { return a.d2 < b.d2; });

    for (const Candidate& tc : tiles) {
        if (tc.d2 > best2)
            break;
        const dtMeshTile& t = *tc.tile;
        // Work in the tile's quantised box units; one unit of widening covers Detour's rounding.
        const float q = 1.0f / t.header->bvQuantFactor;
        const Vec3 pq = (point - glm::make_vec3(t.header->bmin)) * t.header->bvQuantFactor;
        const float widen = 1.0f + 0.01f * t.header->bvQuantFactor;
        const float q2 = q * q;
        auto bound = [&](int i) {
            const dtBVNode& n = t.bvTree[i];
            const float dx = std::max({n.bmin[0] - widen - pq.x, pq.x - n.bmax[0] - widen, 0.0f});
            const float dy = std::max({n.bmin[1] - widen - pq.y, pq.y - n.bmax[1] - widen, 0.0f});
            const float dz = std::max({n.bmin[2] - widen - pq.z, pq.z - n.bmax[2] - widen, 0.0f});
            return (dx * dx + dy * dy + dz * dz) * q2;
        };
        struct Entry {
            int node;
            float d2;
        };
        Entry stack[64];
        int top = 0;
        stack[top++] = {0, bound(0)};
        while (top > 0) {
            const Entry e = stack[--top];
            if (e.d2 > best2)
                continue;
            const dtBVNode& n = t.bvTree[e.node];
            if (n.i >= 0) {
                const dtPoly& poly = t.polys[n.i];
                if (!(poly.flags & flags) || poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                    continue;
                // Anything at exactly maxDistance still counts: the bound is inclusive.
                const float d2 = ClosestOnPoly(t, n.i, point, std::nextafter(best2, INFINITY), bestPoint);
                if (d2 <= best2) {
                    best2 = d2;
                    found = true;
                }
                continue;
            }
            const int left = e.node + 1;
            const int right = left + SubtreeSize(t.bvTree[left]);
            Entry a{left, bound(left)};
            Entry b{right, right < e.node + SubtreeSize(n) ? bound(right) : INFINITY};
            if (a.d2 > b.d2)
                std::swap(a, b);
            if (top + 2 > int(std::size(stack)))
                return false;   // deeper than any tree Detour builds
            if (b.d2 <= best2)
                stack[top++] = b;
            if (a.d2 <= best2)
                stack[top++] = a;
        }
    }
    if (found && outPoint)
        *outPoint = bestPoint;
    return found;
}
