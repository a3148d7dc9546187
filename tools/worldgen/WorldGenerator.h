#pragma once
// Makes the whole world from a seed and the world scene's layout: the ground, its clearings, the
// roads joining the save points, the forest, and then every piece's files.

#include "tools/worldgen/RoadNetwork.h"
#include "tools/worldgen/Vegetation.h"
#include "tools/worldgen/WorldHeights.h"
#include "tools/worldgen/WorldLayout.h"

#include <cstdint>
#include <string>
#include <vector>

struct WorldOptions {
    uint64_t seed = 1;
    std::string assets;    // the committed asset folder: scenes/WorldFull.json, templates/House.json
    std::string out;       // scenes/, templates/ and terrain/ of the pieces go here
    std::string geometry;  // each piece's navigation input (JSON, for navbake)
    int pieces = 25;       // per side
};

// A solid box of a house, in the world.
struct WorldBox {
    Vec3 center{0};
    Vec3 size{1};
    float yaw = 0;
};

class WorldGenerator {
public:
    static constexpr float kPieceSize = 80;
    // A piece is loaded once the player is nearer its marker than this (the streamer's fixed
    // threshold, which the piece size is chosen for).
    static constexpr float kLoadDistance = 100;

    WorldLayout layout;
    WorldHeights ground;
    std::vector<Clearing> clearings;
    RoadNetwork roads;
    Vegetation vegetation;
    std::vector<WorldBox> houseWalls;
    std::string crateComponents;  // the crate template's components, as JSON

    bool Generate(const WorldOptions& options, std::string& error);     // builds the world in memory
    bool Write(const WorldOptions& options, std::string& error) const;  // writes every piece's files
    std::string RoadsDocument() const;  // data/roads.json: every road's centreline, for driving along
    static std::string PieceName(int x, int z) { return "piece_" + std::to_string(x) + "_" + std::to_string(z); }
    static std::string FarGroundName(int x, int z) { return "Far " + PieceName(x, z); }  // its coarse ground
    static std::string FarTerrainName(int x, int z) { return "far_" + std::to_string(x) + "_" + std::to_string(z); }
    int Pieces() const { return pieces; }  // per side
    Vec3 PieceMiddle(int x, int z) const;  // on the ground, where its streaming marker stands
    // The pieces the world scene must place at start: those round every spot a player can start at.
    std::vector<std::string> StartPiecesNeeded() const;

private:
    bool ReadHouse(const std::string& path, std::string& error);
    bool ReadCrate(const std::string& path, std::string& error);
    std::vector<RoadRoute> Routes(const std::vector<Clearing>& quarterClearings) const;
    uint64_t seed = 1;
    int pieces = 25;
};
