#pragma once
// Writes one piece of the world: its scene (the ground at full detail with its collider, trunk and
// stump colliders, crates, scare zones, the mushroom spot and navigation), its heights, and what its
// navigation mesh is baked from. The forest and the roads are drawn by the world's far layer
// (FarWriter).

#include "engine/core/Math.h"

#include <string>
#include <vector>

class WorldGenerator;

class PieceWriter {
public:
    static constexpr float kNavMargin = 4;  // geometry past the piece's bounds, so baked pieces join up
    static constexpr int kSolidGroups = 2;
    static constexpr int kNavTileCells = 128;  // of the baker's 0.3125 m cells: 40 m tiles, 2 x 2 to a piece
    // The ground's colours, the same near and far.
    static constexpr const char* kGroundLook =
        "\"castShadows\": false, \"lowHeight\": 28, \"highHeight\": 62, \"rockSlope\": 33";  // trunk colliders in
                                                                                             // kSolidGroups x
                                                                                             // kSolidGroups squares of
                                                                                             // the piece

    PieceWriter(const WorldGenerator& world, int x, int z, uint64_t seed) : world(world), px(x), pz(z), seed(seed) {}

    std::string Scene() const;     // the piece's scene document
    std::string NavInput() const;  // the bake description for navbake
    bool WriteTerrain(const std::string& path, std::string& error) const;

    static std::string Number(double v, int decimals);  // shortest fixed-point text, "-0" never
    static std::string Vec(Vec3 v, int decimals = 2);   // "[x, y, z]" in Number's form

private:
    std::string ScareZones() const;  // round the save points and houses in this piece
    // Colliders by group, row-major from the piece's low corner: the trees' and stones', or the stumps'.
    std::vector<std::string> Solids(bool stumps) const;
    std::string Crates() const;  // the world scene's crates that stand on this piece
    bool Inside(float x, float z, float margin) const;

    const WorldGenerator& world;
    int px, pz;
    uint64_t seed;
};
