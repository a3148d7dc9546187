#pragma once
// The drawn forest and road of a square of the world as ForestBatch kinds in scene data, in world
// coordinates: what a piece and the menu's backdrop both draw of the ground they cover.

#include <string>

class RoadNetwork;
class Vegetation;

// A rectangle of the world, its low corner at (x0, z0), `width` along x and `depth` along z; a point
// on its far edges is outside.
struct WorldArea {
    float x0 = 0, z0 = 0, width = 0, depth = 0;

    bool Holds(float x, float z) const { return x >= x0 && x < x0 + width && z >= z0 && z < z0 + depth; }
};

class BatchText {
public:
    static std::string Forest(const Vegetation& vegetation, const WorldArea& area);  // one kind per plant kind
    static std::string Road(const RoadNetwork& roads, const WorldArea& area);        // one kind, tilted copies
};
