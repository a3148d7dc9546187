#pragma once
// The drawn forest and road of a square of the world as ForestBatch kinds in scene data, in world
// coordinates: what a piece and the menu's backdrop both draw of the ground they cover.

#include <string>

class RoadNetwork;
class Vegetation;

// A square of the world, its low corner at (x0, z0); a point on its far edges is outside.
struct WorldSquare {
    float x0 = 0, z0 = 0, size = 0;

    bool Holds(float x, float z) const { return x >= x0 && x < x0 + size && z >= z0 && z < z0 + size; }
};

class BatchText {
public:
    static std::string Forest(const Vegetation& vegetation, const WorldSquare& square);  // one kind per plant kind
    static std::string Road(const RoadNetwork& roads, const WorldSquare& square);        // one kind per degree of tilt
};
