#pragma once
// Writes the main menu's backdrop: a square of the real forest round the first save points and the
// house, the road running through it, holding only what the menu's camera sees (the ground, the
// forest and the road) and nothing that collides, navigates or behaves.

#include "tools/worldgen/BatchText.h"

#include <cstdint>
#include <string>

class WorldGenerator;

class MenuForestWriter {
public:
    static constexpr const char* kName = "MenuForest";  // the scene, and the terrain it draws
    static constexpr float kSize = 300;                 // metres across

    MenuForestWriter(const WorldGenerator& world, uint64_t seed);

    std::string Scene() const;  // scenes/MenuForest.json
    bool WriteTerrain(const std::string& path, std::string& error) const;
    const WorldArea& Square() const { return square; }

private:
    const WorldGenerator& world;
    uint64_t seed;
    WorldArea square;  // on the ground's grid, so its heights are the world's own samples
};
