// Navigation costs: baking a forest piece, nearest-point queries on a square kilometre, a crowd step.

#include "engine/nav/NavBaker.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

#include "DetourNavMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace {

constexpr float kPiece = 250;

// Rolling hills up to about 25 m, the same function on every piece so seams agree.
float Ground(float x, float z)
{
    // The three waves swing by 6, 4 and 2.5 round 12, so heights stay between -0.5 and 24.5.
    return 12 + 6 * std::sin(x * 0.021f) * std::cos(z * 0.017f) + 4 * std::sin(x * 0.047f + z * 0.031f) +
           2.5f * std::cos(z * 0.09f - x * 0.013f);
}

// One 250 m piece at (px, pz): 1 m heightfield reaching 4 m past its edges, and its trunks.
NavGeometry ForestPiece(int px, int pz, int trunks)
{
    const float margin = 4, cell = 1;
    // One more sample than cells: 258 m of 1 m cells takes 259 samples, the first at -4 and the
    // last at 254 in the piece's own coordinates.
    const int n = int((kPiece + 2 * margin) / cell) + 1;
    const Vec3 origin(px * kPiece - margin, 0, pz * kPiece - margin);
    std::vector<float> heights;
    heights.reserve(size_t(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) heights.push_back(Ground(origin.x + c * cell, origin.z + r * cell));
    NavGeometry g;
    g.AddHeightfield(origin, cell, n, n, heights);
    // The seed depends only on the piece, so a piece grows the same trunks in every run: (1, 1)
    // gives 1000 + 31 + 1 = 1032.
    std::mt19937 rng(uint32_t(1000 + px * 31 + pz));
    std::uniform_real_distribution<float> u(-margin, kPiece + margin), radius(0.2f, 0.5f);
    for (int i = 0; i < trunks; ++i) {
        const float x = px * kPiece + u(rng), z = pz * kPiece + u(rng);
        g.AddCylinder({x, Ground(x, z) + 4, z}, radius(rng), 8);
    }
    g.AddBox({px * kPiece + 125, Ground(px * kPiece + 125, pz * kPiece + 125) + 3, pz * kPiece + 125}, {10, 6, 8}, 20);
    return g;
}

// The bounds leave out the 4 m margin of ForestPiece, so the baker has ground beyond each edge it
// bakes up to.
NavRect PieceBounds(int px, int pz) { return {px * kPiece, pz * kPiece, (px + 1) * kPiece, (pz + 1) * kPiece}; }

// Four by four pieces, baked once for every benchmark that walks or queries them.
NavMesh& SquareKilometre()
{
    // Initialised by the first caller and kept for the rest of the process. Callers fetch the mesh
    // ahead of their timed loop, so the bake never counts towards a result.
    static std::unique_ptr<NavMesh> mesh = [] {
        auto m = std::make_unique<NavMesh>();
        int polys = 0;
        for (int pz = 0; pz < 4; ++pz)
            for (int px = 0; px < 4; ++px) {
                NavTileSet tiles;
                std::string error;
                if (!NavBaker().Bake(ForestPiece(px, pz, 2000), PieceBounds(px, pz), tiles, error))
                    std::fprintf(stderr, "bake failed: %s\n", error.c_str());
                for (const NavTile& t : tiles.tiles) {
                    dtMeshHeader header;
                    // Detour tile data begins with its header; copying it out avoids reading the
                    // raw bytes through a pointer of another type.
                    std::memcpy(&header, t.data.data(), sizeof header);
                    polys += header.polyCount;
                }
                m->AddTiles(tiles);
            }
        std::fprintf(stderr, "1 km2: %d tiles, %d polygons\n", m->TileCount(), polys);
        return m;
    }();
    return *mesh;
}

void BM_BakeForestPiece(benchmark::State& state)
{
    const NavGeometry g = ForestPiece(1, 1, 2000);
    NavBakeSettings settings;
    settings.threads = int(state.range(0));
    NavTileSet tiles;
    for (auto _ : state) {
        std::string error;
        if (!NavBaker(settings).Bake(g, PieceBounds(1, 1), tiles, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(tiles.tiles.data());
    }
    state.counters["tiles"] = double(tiles.tiles.size());
}
// Wall time, because the default CPU time covers the main thread alone and would miss work done on
// baking threads.
BENCHMARK(BM_BakeForestPiece)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 queries per iteration, spread over a square around the mesh's centre, from a height above
// the ground, within a radius.
void SampleQueries(benchmark::State& state, float above, float radius, float fixedHeight, float spread = 2 * kPiece)
{
    NavMesh& mesh = SquareKilometre();
    std::mt19937 rng(5);
    // The centre is at 500: the default spread of 500 covers 0 to 1000, a spread of 100 covers 400
    // to 600.
    std::uniform_real_distribution<float> xz(2 * kPiece - spread, 2 * kPiece + spread), up(0, above);
    std::vector<Vec3> points(1000);
    for (Vec3& p : points) {
        p.x = xz(rng);
        p.z = xz(rng);
        // A fixedHeight of 0 means follow the ground; a positive one replaces it and leaves above
        // without effect.
        p.y = fixedHeight > 0 ? fixedHeight : Ground(p.x, p.z) + up(rng);
    }
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Vec3& p : points) {
            Vec3 out;
            found += mesh.SamplePosition(p, radius, NavAreaBit(NavAreaGround), &out);
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    // The flags multiply by the iterations, divide by the time and invert, giving seconds per
    // query: 200 iterations in 0.1 s are 2,000,000 queries a second, or 0.5 microseconds each.
    state.counters["per_query"] = benchmark::Counter(
        double(points.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SampleNearGround(benchmark::State& state) { SampleQueries(state, 2, 5, 0); }
void BM_SampleNearGroundAroundPlayer(benchmark::State& state)
{
    SampleQueries(state, 2, 5, 0, 100);  // the way the game asks: within 100 m of the player
}
void BM_SampleFromAbove(benchmark::State& state) { SampleQueries(state, 30, 100, 0); }
void BM_SampleMushroomSpot(benchmark::State& state)
{
    SampleQueries(state, 0, 100, 125);  // the mushroom spots' query: height 125, radius 100
}
BENCHMARK(BM_SampleNearGround)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleNearGroundAroundPlayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleFromAbove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleMushroomSpot)->Unit(benchmark::kMicrosecond);

void BM_CrowdStep20Agents(benchmark::State& state)
{
    NavMesh& mesh = SquareKilometre();
    NavCrowd crowd(mesh);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xz(100, 4 * kPiece - 100), offset(-150, 150);
    // Draws points within 150 m of near on each axis until one has mesh within the 3 m search, and
    // returns the position found there. There is no retry limit, so near must have mesh around it.
    auto somewhere = [&](Vec3 near) {
        for (;;) {
            Vec3 p(near.x + offset(rng), 0, near.z + offset(rng));
            p.y = Ground(p.x, p.z);
            if (mesh.SamplePosition(p, 3, NavAllAreas, &p)) return p;
        }
    };
    std::vector<int> ids;
    for (int i = 0; i < 20; ++i) {
        const Vec3 start = somewhere(Vec3(500, 0, 500));
        ids.push_back(crowd.AddAgent(start, {}));
        crowd.SetDestination(ids.back(), somewhere(start));
    }
    // Two simulated seconds, so that timing starts with the crowd already under way.
    for (int i = 0; i < 100; ++i) crowd.Update(0.02f);
    int64_t step = 0;
    for (auto _ : state) {
        crowd.Update(0.02f);
        // Once in 256 steps, 5.12 simulated seconds, agents that arrived or have no path get a new
        // goal; otherwise the loop would end up timing a crowd that stands still.
        if (++step % 256 == 0)
            for (int id : ids)
                if (crowd.ReachedDestination(id) || !crowd.HasPath(id))
                    crowd.SetDestination(id, somewhere(crowd.Position(id)));
    }
}
BENCHMARK(BM_CrowdStep20Agents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
