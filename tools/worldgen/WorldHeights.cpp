/*
 * Keeps the ground as one square grid of height samples, reaching some cells past the world's edge
 * on every side. Build fills it from Natural's noise, then Flatten and Carve reshape it in place,
 * so each works on what the one before left. Cover adds a second grid, two bytes a sample, from
 * the finished roads and plants. HeightAt, SlopeDegrees, Cut and CoverAt only read these grids.
 */
#include "tools/worldgen/WorldHeights.h"

#include "engine/data/TerrainData.h"
#include "tools/worldgen/Noise.h"
#include "tools/worldgen/RoadNetwork.h"
#include "tools/worldgen/Vegetation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRimWidth = 70;  // the world's edge rises over this width into slopes nobody climbs
constexpr float kRimHeight = 48;
constexpr float kBankWidth = 9;  // a road's cut or fill meets the natural ground over this width

// The clamp lets callers pass distances outside the blend. The curve is level at both ends, so a
// bank joins road and hillside without a crease.
float Smooth(float t)
{
    t = std::clamp(t, 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

}  // namespace

// Reads only the seed and world size, so it needs Build to have set them but knows nothing of
// clearings or roads.
float WorldHeights::Natural(float x, float z) const
{
    const Noise broad(seed), ridges(seed + 101), detail(seed + 202);
    const double base = 26 * broad.Fractal(x / 520.0, z / 520.0, 4);
    const double hills = 16 * ridges.Ridged(x / 280.0 + 3.1, z / 280.0 - 1.7, 3);
    const double bumps = 1.2 * detail.Fractal(x / 38.0, z / 38.0, 2);
    float h = float(38 + base + hills + bumps);
    const float edge = std::min(std::min(x, z), std::min(worldSize - x, worldSize - z));
    // Squared below, so the rise starts gently: nothing 70 m in, 12 m at 35 m, 48 m at the edge.
    // Past the edge the distance is negative and the ground keeps climbing.
    const float rim = std::max(0.f, 1 - edge / kRimWidth);
    return h + kRimHeight * rim * rim;
}

void WorldHeights::Build(uint64_t worldSeed, float size)
{
    seed = worldSeed;
    worldSize = size;
    // One more sample than cells, to close the far edge, plus the margin on both sides.
    samples = int(std::lround(size / kCell)) + 1 + 2 * kMarginCells;
    heights.assign(size_t(samples) * size_t(samples), 0);
    for (int k = 0; k < samples; ++k)
        for (int i = 0; i < samples; ++i)
            heights[size_t(k) * size_t(samples) + size_t(i)] = Natural(Coord(i), Coord(k));
}

void WorldHeights::Flatten(const std::vector<Clearing>& clearings)
{
    for (const Clearing& c : clearings) {
        const float reach = c.radius + c.blend;
        const int i0 = std::max(0, Index(c.centre.x - reach)), i1 = std::min(samples - 1, Index(c.centre.x + reach));
        const int k0 = std::max(0, Index(c.centre.y - reach)), k1 = std::min(samples - 1, Index(c.centre.y + reach));
        for (int k = k0; k <= k1; ++k)
            for (int i = i0; i <= i1; ++i) {
                float& h = heights[size_t(k) * size_t(samples) + size_t(i)];
                // Weight 1 sets the clearing's height, 0 leaves the sample alone. Where clearings
                // overlap, a later one pulls on the result of the earlier.
                h += (c.height - h) * c.Weight(Coord(i), Coord(k));
            }
    }
}

void WorldHeights::Carve(const RoadNetwork& roads)
{
    const float flat = RoadNetwork::kHalfWidth + 1, reach = flat + kBankWidth;
    for (int k = 0; k < samples; ++k)
        for (int i = 0; i < samples; ++i) {
            float d, surface;
            if (!roads.Nearest(Vec2(Coord(i), Coord(k)), reach, d, surface)) continue;
            float& h = heights[size_t(k) * size_t(samples) + size_t(i)];
            // Up to flat the sample takes the road's surface; at reach it keeps its own height, so
            // no step shows. With the surface at 40 and the ground at 48, a sample 4.5 m past flat
            // becomes 44.
            h = surface + (h - surface) * Smooth((d - flat) / kBankWidth);
        }
}

float WorldHeights::HeightAt(float x, float z) const
{
    const float fx = std::clamp(x / kCell + kMarginCells, 0.f, float(samples - 1));
    const float fz = std::clamp(z / kCell + kMarginCells, 0.f, float(samples - 1));
    // Stopping one short of the last sample keeps i + 1 and k + 1 inside the grid; on the far edge
    // tx or tz is then 1.
    const int i = std::min(int(fx), samples - 2), k = std::min(int(fz), samples - 2);
    const float tx = fx - float(i), tz = fz - float(k);
    const float a = At(i, k), b = At(i + 1, k), c = At(i, k + 1), d = At(i + 1, k + 1);
    return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
}

float WorldHeights::SlopeDegrees(float x, float z) const
{
    const float e = kCell;
    const float gx = (HeightAt(x + e, z) - HeightAt(x - e, z)) / (2 * e);
    const float gz = (HeightAt(x, z + e) - HeightAt(x, z - e)) / (2 * e);
    return glm::degrees(std::atan(std::sqrt(gx * gx + gz * gz)));
}

// Both borders are included, so neighbouring cuts share their edge samples. The stride must divide
// the cell count, or the cut ends short of size. Indices are not clamped here.
TerrainData WorldHeights::Cut(float x0, float z0, float size, int stride) const
{
    const int cells = int(std::lround(size / kCell));
    TerrainData t;
    t.rows = t.cols = cells / stride + 1;
    t.cellSize = kCell * float(stride);
    t.origin = Vec3(x0, 0, z0);
    const int i0 = Index(x0), k0 = Index(z0);
    t.heights.reserve(size_t(t.rows) * size_t(t.cols));
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.cols; ++c) t.heights.push_back(At(i0 + c * stride, k0 + r * stride));
    if (!cover.empty()) {
        t.cover.reserve(t.heights.size() * 2);
        for (int r = 0; r < t.rows; ++r)
            for (int c = 0; c < t.cols; ++c) {
                const size_t at = (size_t(k0 + r * stride) * size_t(samples) + size_t(i0 + c * stride)) * 2;
                t.cover.push_back(cover[at]);
                t.cover.push_back(cover[at + 1]);
            }
    }
    return t;
}

void WorldHeights::Cover(const RoadNetwork& roads, const Vegetation& vegetation)
{
    constexpr float kReach = 7;     // a tree darkens the floor this far round it
    constexpr float kThick = 1.3f;  // summed closeness of the trees round a sample under full forest
    constexpr float kRoadFade = 6;  // metres past the road's edge where its dirt gives way
    std::vector<float> forest(heights.size(), 0);
    const int reach = int(std::ceil(kReach / kCell));
    for (const Plant& p : vegetation.plants) {
        if (!Vegetation::Kinds()[size_t(p.kind)].tree) continue;
        const int ci = Index(p.position.x), ck = Index(p.position.z);
        for (int k = ck - reach; k <= ck + reach; ++k)
            for (int i = ci - reach; i <= ci + reach; ++i) {
                if (i < 0 || k < 0 || i >= samples || k >= samples) continue;
                const float d = glm::length(Vec2(Coord(i) - p.position.x, Coord(k) - p.position.z));
                // Closeness adds up over trees: two trees 2.1 m away give 0.7 each, and 1.4 passes
                // kThick for full forest, while one tree at 0 m gives only about 0.77 of it.
                if (d < kReach) forest[size_t(k) * size_t(samples) + size_t(i)] += 1 - d / kReach;
            }
    }
    cover.assign(heights.size() * 2, 0);
    for (int k = 0; k < samples; ++k)
        for (int i = 0; i < samples; ++i) {
            const size_t at = size_t(k) * size_t(samples) + size_t(i);
            float d = 0, surface = 0;
            float road = 0;
            if (roads.Nearest(Vec2(Coord(i), Coord(k)), RoadNetwork::kHalfWidth + kRoadFade, d, surface))
                road = 1 - std::clamp((d - RoadNetwork::kHalfWidth) / kRoadFade, 0.0f, 1.0f);
            // Forest first, road second; Cut and CoverAt rely on this order.
            cover[at * 2] = uint8_t(std::lround(std::clamp(forest[at] / kThick, 0.0f, 1.0f) * 255));
            cover[at * 2 + 1] = uint8_t(std::lround(road * 255));
        }
}

// Takes a single sample without blending, as forest and road shares from 0 to 1; both are 0 until
// Cover has run.
Vec2 WorldHeights::CoverAt(float x, float z) const
{
    if (cover.empty()) return Vec2(0);
    const int i = std::clamp(Index(x), 0, samples - 1), k = std::clamp(Index(z), 0, samples - 1);
    const size_t at = (size_t(k) * size_t(samples) + size_t(i)) * 2;
    return Vec2(cover[at], cover[at + 1]) / 255.0f;
}
