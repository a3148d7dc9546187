#pragma once
// Writes the world map: the whole world's ground at a coarse grid, shaded by height, with the forest,
// the clearings and the roads laid over it as flat shapes, all on the map layer for the map camera.

#include <string>

class WorldGenerator;

class MapWriter {
public:
    static constexpr int kMapLayer = 8;                   // seen by the map camera only
    static constexpr float kCell = 12.5f;                 // metres between the map ground's samples
    static constexpr const char* kName = "WorldMapView";  // the template, and the terrain it draws

    explicit MapWriter(const WorldGenerator& world) : world(world) {}

    std::string Template() const;  // templates/WorldMapView.json
    bool WriteTerrain(const std::string& path, std::string& error) const;

private:
    std::string Forest() const;     // one disc per map cell with trees in it
    std::string Clearings() const;  // a pale disc per clearing
    std::string Roads() const;      // wide flat strips along every road

    const WorldGenerator& world;
};
