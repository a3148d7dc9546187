#pragma once
// Writes the world's far layer, which stays in the world scene while the pieces come and go round the
// player: the whole world's ground at a coarse grid (one square per piece, hidden while the piece's
// own ground is drawn), the whole forest and every road drawn a row of pieces at a time, and one streaming
// marker per piece.

#include <cstdint>
#include <string>

class WorldGenerator;

class FarWriter {
public:
    static constexpr const char* kName = "WorldFar";  // the templates: WorldFar_0 and on, a row of blocks each
    static constexpr int kGroundStride = 2;           // fine samples per coarse sample: 4 m apart
    static constexpr int kBlock = 5;                  // rows of pieces in each of the far layer's templates
    // The forest is culled in squares this wide: far fewer tests a frame than the default 32 m, for
    // a little more drawn beside the view.
    static constexpr float kCullCell = 80;

    FarWriter(const WorldGenerator& world, uint64_t seed) : world(world), seed(seed) {}

    // templates/WorldFar_R.json: row R (z from R * kBlock pieces); each is a template of
    // its own, so that the world wakes its far layer a row at a time.
    std::string Template(int row) const;
    int Rows() const;
    static std::string Name(int row) { return std::string(kName) + "_" + std::to_string(row); }
    bool WriteGround(int x, int z, const std::string& path, std::string& error) const;  // terrain/far_X_Z.terrain

private:
    const WorldGenerator& world;
    uint64_t seed;
};
