#pragma once
// Writes one piece of the world: its scene (ground, forest, road, trunk colliders, navigation), its
// heights, and what its navigation mesh is baked from.

#include <string>
#include <vector>

class WorldGenerator;

class PieceWriter {
public:
    static constexpr float kNavMargin = 4;  // geometry past the piece's bounds, so baked pieces join up
    static constexpr int kSolidGroups = 4;  // trunk colliders in kSolidGroups x kSolidGroups squares of the piece

    PieceWriter(const WorldGenerator& world, int x, int z, uint64_t seed) : world(world), px(x), pz(z), seed(seed) {}

    std::string Scene() const;     // the piece's scene document
    std::string NavInput() const;  // the bake description for navbake
    bool WriteTerrain(const std::string& path, std::string& error) const;

    static std::string Number(double v, int decimals);  // shortest fixed-point text, "-0" never

private:
    std::string Forest() const;
    std::string RoadSurface() const;
    std::string ScareZones() const;           // round the save points and houses in this piece
    std::vector<std::string> Solids() const;  // colliders by group, row-major from the piece's low corner
    bool Inside(float x, float z, float margin) const;

    const WorldGenerator& world;
    int px, pz;
    uint64_t seed;
};
