#pragma once
// The trees, bushes, stones and stumps of the world: where each one grows, of which kind, turned and
// sized. Nothing grows on a road, in a clearing or in a house.

#include "tools/worldgen/Clearing.h"

#include <cstdint>
#include <string>
#include <vector>

class RoadNetwork;
class WorldHeights;
class WorldLayout;

// A kind of plant or stone: how it is drawn and how it stops whoever walks into it.
struct PlantKind {
    std::string name;
    std::string mesh;       // the mesh description, as scene data
    bool tree = false;      // gets a trunk collider and a navigation obstacle
    float trunkRadius = 0;  // at scale 1; a stump's too
    float solidRadius = 0;  // a stone's sphere collider at scale 1; 0 for none
    bool castShadows = true;
    float tintVariation = 0.12f;  // how far one copy's shade strays from another's
    float stumpHeight = 0;        // a stump's, at scale 1: a low solid of trunkRadius; 0 for none
};

struct Plant {
    int kind = 0;
    Vec3 position{0};  // standing on the ground
    float yaw = 0;     // degrees
    float scale = 1;
};

class Vegetation {
public:
    static constexpr float kTrunkHeight = 4;            // of the solid part of every trunk
    static constexpr float kTreeRoadClearance = 4.5f;   // beyond the road's edge
    static constexpr float kTreeClearingClearance = 2;  // beyond a clearing's flat
    static constexpr float kStumpSpacing = 1.6f;        // a stump's middle from the middle of anything else

    static const std::vector<PlantKind>& Kinds();
    std::vector<Plant> plants;  // in growing order; deterministic for a seed

    void Grow(uint64_t seed, const WorldHeights& ground, const RoadNetwork& roads,
              const std::vector<Clearing>& clearings, const WorldLayout& layout);
};
