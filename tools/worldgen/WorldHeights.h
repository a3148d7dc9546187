#pragma once
// The ground of the whole world on one grid, so neighbouring pieces cut their heights from the same
// samples and meet without seams. It reaches a little past the world on every side, for the margins
// the navigation baker needs.

#include "tools/worldgen/Clearing.h"

#include <cstdint>
#include <vector>

class RoadNetwork;
class TerrainData;
class Vegetation;

class WorldHeights {
public:
    static constexpr float kCell = 2;       // metres between samples
    static constexpr int kMarginCells = 4;  // samples past each edge of the world

    void Build(uint64_t seed, float worldSize);            // the natural hills, walled by steep slopes at the edge
    void Flatten(const std::vector<Clearing>& clearings);  // levels each clearing to its height
    void Carve(const RoadNetwork& roads);                  // lays each road level across, with banks
    // What covers the ground at each sample, for its drawing: how dense the trees stand round it and
    // how near a road is (TerrainData::cover). Cut squares carry it.
    void Cover(const RoadNetwork& roads, const Vegetation& vegetation);
    Vec2 CoverAt(float x, float z) const;  // forest density, road nearness, 0..1, at the nearest sample

    float Natural(float x, float z) const;   // the hills before clearings and roads
    float HeightAt(float x, float z) const;  // bilinear between samples, as the ground is drawn
    float SlopeDegrees(float x, float z) const;
    // The square of `size` metres from (x0, z0), both on the grid, as a terrain's heights: every
    // `stride`-th sample, so that a coarser square shares its samples with the full one.
    TerrainData Cut(float x0, float z0, float size, int stride = 1) const;
    float At(int i, int k) const
    {
        return heights[size_t(k) * size_t(samples) + size_t(i)];
    }  // column i (x), row k (z)
    int Index(float worldCoord) const
    {
        return int(std::lround(worldCoord / kCell)) + kMarginCells;
    }  // of a sample on the grid
    float Coord(int index) const { return float(index - kMarginCells) * kCell; }
    int Samples() const { return samples; }
    float WorldSize() const { return worldSize; }

private:
    uint64_t seed = 0;
    float worldSize = 0;
    int samples = 0;
    std::vector<float> heights;
    std::vector<uint8_t> cover;  // two bytes a sample, in the heights' order; empty before Cover
};
