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
    static constexpr int kGroundBlock = 2;            // pieces per side of one coarse ground, drawn in one call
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
    // The coarse ground of a block of kGroundBlock × kGroundBlock pieces, its low corner piece (x, z):
    // terrain/farblock_X_Z.terrain. A piece a whole block holds is stood in for by the block's
    // ground, with the piece's square left out while the piece is in; one at the world's far edges,
    // where no whole block fits, by a square of its own.
    bool WriteBlockGround(int x, int z, const std::string& path, std::string& error) const;
    bool InBlock(int x, int z) const;
    static int BlockCorner(int i) { return i / kGroundBlock * kGroundBlock; }
    static std::string BlockName(int x, int z) { return "Far block " + std::to_string(x) + " " + std::to_string(z); }
    static std::string BlockTerrainName(int x, int z)
    {
        return "farblock_" + std::to_string(x) + "_" + std::to_string(z);
    }

private:
    const WorldGenerator& world;
    uint64_t seed;
};
