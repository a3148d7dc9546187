/*
 * Turns triangles and obstacles into Detour tiles, one independent build per grid square. Bake
 * checks its input, sorts the geometry into per-tile lists, then lets threads draw tile numbers
 * from a shared counter. TileBuilder takes each tile through Recast: voxels, filtering, obstacle
 * cuts, erosion, regions, contours and polygons, and packs the result as a byte blob. The lists
 * are finished before the threads start and only read afterwards, and each tile writes to its own
 * slots. The output is replaced only after every tile has succeeded.
 */
#include "engine/nav/NavBaker.h"

#include "DetourAlloc.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshBuilder.h"
#include "Recast.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

// Recast keeps area 0 for "not walkable", so our area a travels through it as a + 1.
constexpr uint8_t kRecastAreaOffset = 1;

// These deleters let unique_ptr release Recast's objects with Recast's own free functions, so
// Build can return early from any stage without leaking.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// The geometry sorted into the tiles it touches, shared read-only by every worker.
struct TileBins {
    // The first tile's grid coordinates and the tile counts along x and z. Tile (tx, tz) has its
    // lists at (tz - tz0) * nx + (tx - tx0).
    int tx0 = 0, tz0 = 0, nx = 0, nz = 0;
    std::vector<std::vector<int>> triangles;  // per tile, triangle indices
    std::vector<std::vector<int>> obstacles;  // per tile, obstacle indices
    std::vector<uint8_t> recastAreas;         // per triangle, 0 where too steep to walk
};

bool AllFinite(const std::vector<float>& v)
{
    return std::all_of(v.begin(), v.end(), [](float f) { return std::isfinite(f); });
}

// Everything after this indexes the arrays without further checks, so wrong lengths, indices and
// area ids have to be caught here. The lengths come first because the later loops rely on them.
bool CheckGeometry(const NavGeometry& g, std::string& error)
{
    if (g.vertices.size() % 3 != 0 || g.indices.size() % 3 != 0) {
        error = "geometry arrays are not whole vertices and triangles";
        return false;
    }
    if (g.areas.size() != g.indices.size() / 3) {
        error = "geometry needs one area per triangle";
        return false;
    }
    // A NaN or infinity would spoil the bounding boxes and the conversion to tile numbers.
    if (!AllFinite(g.vertices)) {
        error = "geometry has a vertex that is not a finite number";
        return false;
    }
    const int nv = g.VertexCount();
    for (int i : g.indices)
        if (i < 0 || i >= nv) {
            error = "triangle index " + std::to_string(i) + " out of range (" + std::to_string(nv) + " vertices)";
            return false;
        }
    // An id becomes a bit in 16-bit polygon flags, so 15 is the highest that fits.
    for (uint8_t a : g.areas)
        if (a >= NavAreaCount) {
            error = "area id " + std::to_string(a) + " out of range (0.." + std::to_string(NavAreaCount - 1) + ")";
            return false;
        }
    for (const NavObstacle& o : g.obstacles) {
        // Only the fields of the obstacle's own shape are checked. NaN fails the comparisons with
        // zero, and a sum is not finite if one of its terms is not.
        const bool ok = o.shape == NavObstacle::Shape::Cylinder
                            ? o.radius > 0 && o.height > 0 && std::isfinite(o.radius) && std::isfinite(o.height)
                            : o.size.x > 0 && o.size.y > 0 && o.size.z > 0 && std::isfinite(o.yawDeg) &&
                                  std::isfinite(o.size.x + o.size.y + o.size.z);
        if (!ok || !std::isfinite(o.center.x + o.center.y + o.center.z)) {
            error = "obstacle with a bad size or position";
            return false;
        }
    }
    return true;
}

// Gives the nearest grid line and tells whether v lies on it, within a ten-thousandth of a tile.
// With 62.5 m tiles, 250 gives index 4 and true; 100 is 1.6 tiles, so index is 2 and the answer
// false.
bool OnGrid(float v, float tile, int& index)
{
    const double q = double(v) / tile;
    index = int(std::lround(q));
    return std::abs(q - index) < 1e-4;
}

// Radius of a circle around the footprint, used to choose tiles. The half diagonal covers a box at
// any yaw: 3 by 4 m gives 2.5 m.
float ObstacleReach(const NavObstacle& o)
{
    return o.shape == NavObstacle::Shape::Cylinder ? o.radius : 0.5f * std::hypot(o.size.x, o.size.z);
}

void MarkObstacle(rcContext& ctx, const NavObstacle& o, float climb, rcCompactHeightfield& chf)
{
    // The footprint reaches down by a step so that ground sloping away under a trunk is cut too.
    if (o.shape == NavObstacle::Shape::Cylinder) {
        // A cylinder centred at height 10 and 4 m tall, with a climb of 0.5, is cut from 7.5 to
        // 12: the base moves down and the added height keeps the top in place.
        const float base[3] = {o.center.x, o.center.y - 0.5f * o.height - climb, o.center.z};
        rcMarkCylinderArea(&ctx, base, o.radius, o.height + climb, RC_NULL_AREA, chf);
        return;
    }
    const float c = std::cos(glm::radians(o.yawDeg)), s = std::sin(glm::radians(o.yawDeg));
    const float hx = 0.5f * o.size.x, hz = 0.5f * o.size.z;
    float verts[12];
    // The corners go round the outline in order, as a convex polygon needs. At a yaw of 90 degrees
    // the box's own +z side points along world +x.
    const float corners[4][2] = {{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}};
    for (int i = 0; i < 4; ++i) {
        verts[i * 3 + 0] = o.center.x + c * corners[i][0] + s * corners[i][1];
        verts[i * 3 + 1] = o.center.y;
        verts[i * 3 + 2] = o.center.z - s * corners[i][0] + c * corners[i][1];
    }
    rcMarkConvexPolyArea(&ctx, verts, 4, o.center.y - 0.5f * o.size.y - climb, o.center.y + 0.5f * o.size.y,
                         RC_NULL_AREA, chf);
}

// Holds references only, so settings, geometry and bins must outlive it. Build is const and writes
// just to its two output arguments, which lets all the threads share one builder.
class TileBuilder {
public:
    TileBuilder(const NavBakeSettings& s, const NavGeometry& g, const TileBins& bins) : s(s), g(g), bins(bins) {}

    // False with error on failure; true with an empty blob when the tile has no walkable ground.
    bool Build(int tx, int tz, std::vector<uint8_t>& blob, std::string& error) const
    {
        const int bin = (tz - bins.tz0) * bins.nx + (tx - bins.tx0);
        const std::vector<int>& tris = bins.triangles[bin];
        // Leaves before the height range below is used, which would still be infinite without a
        // triangle.
        if (tris.empty()) return true;

        rcConfig cfg{};
        cfg.cs = s.cellSize;
        cfg.ch = s.cellHeight;
        cfg.walkableSlopeAngle = s.maxSlopeDeg;
        // Rounding to whole voxels goes to the cautious side. With the defaults, height 2.0 / 0.2
        // gives 10, climb 0.5 / 0.2 = 2.5 gives 2, and radius 0.5 / 0.3125 = 1.6 gives 2.
        cfg.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
        cfg.walkableClimb = int(std::floor(s.agentClimb / s.cellHeight));
        cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
        cfg.maxEdgeLen = int(12.0f / s.cellSize);
        cfg.maxSimplificationError = 1.3f;
        // Region areas are in cells: with default cells, a separate patch under 64 cells, about 6
        // square metres, is dropped, and regions under 400 are merged into neighbours where
        // possible.
        cfg.minRegionArea = 8 * 8;
        cfg.mergeRegionArea = 20 * 20;
        // Six is also the most vertices Detour accepts in a polygon.
        cfg.maxVertsPerPoly = 6;
        cfg.tileSize = s.tileCells;
        // Extra cells on each side let erosion and regions see past the tile's edge. By default
        // the border is 2 + 3 = 5 cells and the grid 200 + 10 = 210 cells wide.
        cfg.borderSize = cfg.walkableRadius + 3;
        cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
        cfg.detailSampleDist = s.cellSize * 6;
        cfg.detailSampleMaxError = s.cellHeight;

        const float tileSize = s.TileSize(), pad = cfg.borderSize * cfg.cs;
        float ymin = INFINITY, ymax = -INFINITY;
        std::vector<int> idx;
        std::vector<uint8_t> areas;
        idx.reserve(tris.size() * 3);
        areas.reserve(tris.size());
        for (int t : tris) {
            for (int k = 0; k < 3; ++k) {
                const int v = g.indices[size_t(t) * 3 + k];
                idx.push_back(v);
                ymin = std::min(ymin, g.vertices[size_t(v) * 3 + 1]);
                ymax = std::max(ymax, g.vertices[size_t(v) * 3 + 1]);
            }
            areas.push_back(bins.recastAreas[t]);
        }
        cfg.bmin[0] = tx * tileSize - pad;
        // The half cell keeps flat ground at the lowest height off a voxel boundary, where
        // rounding noise could tip it either way: with 0.2 m cells it lies 5.5 cells above the
        // floor.
        cfg.bmin[1] = ymin - 1.0f - 0.5f * cfg.ch;
        cfg.bmin[2] = tz * tileSize - pad;
        cfg.bmax[0] = (tx + 1) * tileSize + pad;
        // Leaves room for a walker standing on the highest ground.
        cfg.bmax[1] = ymax + s.agentHeight + 1.0f;
        cfg.bmax[2] = (tz + 1) * tileSize + pad;

        rcContext ctx(false);
        const std::string where = " in tile (" + std::to_string(tx) + ", " + std::to_string(tz) + ")";
        std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
        if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
            !rcRasterizeTriangles(&ctx, g.vertices.data(), g.VertexCount(), idx.data(), areas.data(), int(areas.size()),
                                  *hf, cfg.walkableClimb)) {
            error = "rasterising failed" + where;
            return false;
        }
        // The first filter can make low steps walkable, while the next two only take walkable
        // spans away, at ledges and under low ceilings. They run last so that they judge the added
        // spans too.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

        std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
            error = "building the compact heightfield failed" + where;
            return false;
        }
        // The full voxel grid is no longer needed, and freeing it now lowers the peak memory when
        // many tiles are built at once.
        hf.reset();
        // Obstacles go in before erosion so that walkers keep their radius from them too.
        for (int o : bins.obstacles[bin]) MarkObstacle(ctx, g.obstacles[o], s.agentClimb, *chf);
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
            !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
            error = "building regions failed" + where;
            return false;
        }

        std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
        if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
            error = "building contours failed" + where;
            return false;
        }
        // Ground that was too steep, blocked or eroded away leaves no contours. That counts as an
        // empty tile, not as a failure.
        if (cset->nconts == 0) return true;
        std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
        if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
            error = "building polygons failed" + where;
            return false;
        }
        std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
        if (!dmesh ||
            !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
            error = "building the detail mesh failed" + where;
            return false;
        }
        if (pmesh->npolys == 0) return true;
        // Index 0xffff marks an unused corner in a polygon, so the vertex count has to stay below
        // it.
        if (pmesh->nverts >= 0xffff || pmesh->npolys > s.maxPolysPerTile) {
            error = std::to_string(pmesh->npolys) + " polygons" + where + ", more than the " +
                    std::to_string(s.maxPolysPerTile) + " a tile may hold";
            return false;
        }

        std::vector<unsigned short> flags(size_t(pmesh->npolys));
        for (int i = 0; i < pmesh->npolys; ++i) {
            // Undoes the shift made in Bake before Detour sees the areas: a road went through
            // Recast as 2, returns to 1 and gets flag 1 << 1 = 2. Polygons come from walkable
            // cells alone, so the value is at least 1 here.
            pmesh->areas[i] = uint8_t(pmesh->areas[i] - kRecastAreaOffset);
            flags[i] = uint16_t(NavAreaBit(pmesh->areas[i]));
        }

        dtNavMeshCreateParams p{};
        p.verts = pmesh->verts;
        p.vertCount = pmesh->nverts;
        p.polys = pmesh->polys;
        p.polyAreas = pmesh->areas;
        p.polyFlags = flags.data();
        p.polyCount = pmesh->npolys;
        p.nvp = pmesh->nvp;
        p.detailMeshes = dmesh->meshes;
        p.detailVerts = dmesh->verts;
        p.detailVertsCount = dmesh->nverts;
        p.detailTris = dmesh->tris;
        p.detailTriCount = dmesh->ntris;
        // Detour takes these in metres, unlike the voxel counts in cfg.
        p.walkableHeight = s.agentHeight;
        p.walkableRadius = s.agentRadius;
        p.walkableClimb = s.agentClimb;
        p.tileX = tx;
        // Detour calls the second grid axis y; here it runs along world z.
        p.tileY = tz;
        p.tileLayer = 0;
        // Voxels round every surface up by as much as a cell; lowering the tile by half a cell
        // centres that error on the true ground.
        const float drop = 0.5f * cfg.ch;
        for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= drop;
        // Polygon vertices are stored as cell counts from bmin, so lowering bmin lowers them all.
        // The detail vertices are world positions and had to be moved one by one.
        rcVcopy(p.bmin, pmesh->bmin);
        rcVcopy(p.bmax, pmesh->bmax);
        p.bmin[1] -= drop;
        p.bmax[1] -= drop;
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&p, &data, &size)) {
            error = "creating Detour tile data failed" + where;
            return false;
        }
        // Detour allocated the buffer, so it is copied and then released with dtFree.
        blob.assign(data, data + size);
        dtFree(data);
        return true;
    }

private:
    const NavBakeSettings& s;
    const NavGeometry& g;
    const TileBins& bins;
};

}  // namespace

// Must agree with the border Build uses, or edge cells would lack geometry. By default it is (2 +
// 3) * 0.3125 = 1.5625 m.
float NavBakeSettings::BorderMargin() const { return (std::ceil(agentRadius / cellSize) + 3) * cellSize; }

bool NavBaker::CheckSettings(const NavBakeSettings& s, std::string& error)
{
    // Written as conditions that must hold, so a NaN setting fails as well.
    const bool ok = s.cellSize >= 0.05f && s.cellSize <= 4 && s.cellHeight >= 0.01f && s.cellHeight <= 4 &&
                    s.tileCells >= 16 && s.tileCells <= 2048 && s.agentRadius >= 0 && s.agentRadius <= 16 &&
                    s.agentHeight > 0 && s.agentHeight <= 64 && s.agentClimb >= 0 && s.agentClimb <= 64 &&
                    s.maxSlopeDeg > 0 && s.maxSlopeDeg < 90 && s.maxPolysPerTile > 0 && s.threads >= 0;
    if (!ok) error = "bake settings out of range";
    return ok;
}

bool NavBaker::Bake(const NavGeometry& geometry, NavRect bounds, NavTileSet& out, std::string& error) const
{
    // Settings are checked first because the steps below divide by the cell and tile sizes.
    if (!CheckSettings(settings, error) || !CheckGeometry(geometry, error)) return false;
    const float tileSize = settings.TileSize();
    int tx0, tz0, tx1, tz1;
    // The negated comparison also turns away NaN before OnGrid rounds it. The upper tile numbers
    // are exclusive: edges at 0 and 250 give 0 and 4, so four tiles along that axis.
    if (!(bounds.minX < bounds.maxX && bounds.minZ < bounds.maxZ) || !OnGrid(bounds.minX, tileSize, tx0) ||
        !OnGrid(bounds.minZ, tileSize, tz0) || !OnGrid(bounds.maxX, tileSize, tx1) ||
        !OnGrid(bounds.maxZ, tileSize, tz1)) {
        error =
            "piece bounds must be a non-empty rectangle with edges on the " + std::to_string(tileSize) + " m tile grid";
        return false;
    }

    TileBins bins;
    bins.tx0 = tx0;
    bins.tz0 = tz0;
    bins.nx = tx1 - tx0;
    bins.nz = tz1 - tz0;
    const int tileCount = bins.nx * bins.nz;
    bins.triangles.resize(size_t(tileCount));
    bins.obstacles.resize(size_t(tileCount));

    // A tile reads everything within its border as well, so that neighbours agree along the seam.
    const float pad = settings.BorderMargin() + settings.cellSize;
    // Adds an item to each tile its padded box touches, clipped to the piece. With default
    // settings the padding is 1.875 m, so a triangle from x = 60 to 61 lands in tiles 0 and 1,
    // although it lies wholly in tile 0.
    auto addToBins = [&](float minX, float minZ, float maxX, float maxZ, std::vector<std::vector<int>>& lists, int id) {
        const int ax = std::max(tx0, int(std::floor((minX - pad) / tileSize)));
        const int bx = std::min(tx1 - 1, int(std::floor((maxX + pad) / tileSize)));
        const int az = std::max(tz0, int(std::floor((minZ - pad) / tileSize)));
        const int bz = std::min(tz1 - 1, int(std::floor((maxZ + pad) / tileSize)));
        for (int z = az; z <= bz; ++z)
            for (int x = ax; x <= bx; ++x) lists[size_t((z - tz0) * bins.nx + (x - tx0))].push_back(id);
    };

    // Smallest upward share of a unit normal that is still walkable, about 0.707 for 45 degrees.
    const float minUp = std::cos(glm::radians(settings.maxSlopeDeg));
    const int nt = geometry.TriangleCount();
    bins.recastAreas.resize(size_t(nt));
    const float* v = geometry.vertices.data();
    for (int t = 0; t < nt; ++t) {
        const Vec3 a = glm::make_vec3(v + geometry.indices[size_t(t) * 3] * 3);
        const Vec3 b = glm::make_vec3(v + geometry.indices[size_t(t) * 3 + 1] * 3);
        const Vec3 c = glm::make_vec3(v + geometry.indices[size_t(t) * 3 + 2] * 3);
        const Vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // Either winding counts: the world generator's terrain and hand-made meshes need not agree.
        const bool walkable = len > 0 && std::abs(n.y) / len >= minUp;
        bins.recastAreas[size_t(t)] = walkable ? uint8_t(geometry.areas[size_t(t)] + kRecastAreaOffset) : RC_NULL_AREA;
        const Vec3 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
        // Steep triangles are binned too, since they still stand in the way as walls and take up
        // headroom.
        addToBins(lo.x, lo.z, hi.x, hi.z, bins.triangles, t);
    }
    for (int i = 0; i < int(geometry.obstacles.size()); ++i) {
        const NavObstacle& o = geometry.obstacles[size_t(i)];
        const float r = ObstacleReach(o);
        addToBins(o.center.x - r, o.center.z - r, o.center.x + r, o.center.z + r, bins.obstacles, i);
    }

    const size_t slots = size_t(tileCount);
    std::vector<std::vector<uint8_t>> blobs(slots);
    std::vector<std::string> errors(slots);
    // Chars rather than bools, because vector<bool> packs neighbours into shared bytes and threads
    // writing different tiles would collide.
    std::vector<char> failed(slots, 0);
    const TileBuilder builder(settings, geometry, bins);
    std::atomic<int> next{0};
    auto work = [&] {
        // The atomic counter gives each tile to exactly one thread, and a slow tile does not hold
        // up the others. Tiles run along x first: with nx = 4, number 6 is column 2 of row 1.
        for (int i = next++; i < tileCount; i = next++)
            failed[size_t(i)] =
                !builder.Build(tx0 + i % bins.nx, tz0 + i / bins.nx, blobs[size_t(i)], errors[size_t(i)]);
    };
    int threads = settings.threads > 0 ? settings.threads : int(std::thread::hardware_concurrency());
    // The hardware count may be reported as 0, which becomes 1 here. More threads than tiles would
    // have nothing to do.
    threads = std::clamp(threads, 1, std::max(1, tileCount));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does a share of the work itself.
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    // The results and the locals captured by work may be touched only once every thread has ended.
    for (std::thread& t : pool) t.join();

    // Looking in tile order makes the reported error independent of which thread finished first.
    for (int i = 0; i < tileCount; ++i)
        if (failed[size_t(i)]) {
            error = errors[size_t(i)];
            return false;
        }
    NavTileSet set;
    set.tileSize = tileSize;
    // Tiles are gathered in grid order, so the thread count does not change the order of the set.
    for (int i = 0; i < tileCount; ++i)
        if (!blobs[size_t(i)].empty())
            set.tiles.push_back({tx0 + i % bins.nx, tz0 + i / bins.nx, std::move(blobs[size_t(i)])});
    out = std::move(set);
    return true;
}
