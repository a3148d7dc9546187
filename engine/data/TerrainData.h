#pragma once
// A terrain's heights on a regular grid, shared by its drawing and its collider.
//
// File (little-endian): "MFTR", u32 version 2 or 3, u32 rows, u32 cols, f32 cellSize, f32 origin x, y, z,
// u64 checksum of every other byte of the file, then rows * cols f32 heights, row-major with rows
// along +Z; version 3 then has rows * cols pairs of bytes, the ground's cover at each sample (the
// forest's density, the nearness of a road). A file of the wrong size or with a checksum that does
// not match is refused. Sample (r, c) stands at origin + (c * cellSize, height, r * cellSize).

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TerrainData {
public:
    std::string name;
    int rows = 0, cols = 0;
    float cellSize = 1;
    Vec3 origin{0};
    std::vector<float> heights;
    // Empty, or two bytes a sample in the heights' order: how dense the forest stands round it
    // (0 open ground, 255 the thickest), and how near a road is (255 on it, 0 from 6 m past its edge).
    std::vector<std::uint8_t> cover;

    float At(int row, int col) const { return heights[size_t(row) * size_t(cols) + size_t(col)]; }
    float HeightAt(float x, float z) const;  // world x, z; bilinear; clamped at the edges
    Vec2 CoverAt(float x, float z) const;    // forest density, road nearness, 0..1; bilinear; 0 without cover
    Vec3 Size() const { return Vec3(float(cols - 1) * cellSize, 0, float(rows - 1) * cellSize); }

    bool Save(const std::string& path, std::string& error) const;
    static std::shared_ptr<TerrainData> Load(const std::string& path, std::string& error);
    // Registers the asset loader: a field naming "piece_0_0" reads terrain/piece_0_0.terrain.
    static void RegisterAssetLoader();
};
