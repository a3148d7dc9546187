#pragma once
// The dirt roads: smooth centrelines through given waypoints, a point every two metres, each point at
// the height of the road's surface there. Answers "how far is the nearest road, and how high is it".

#include "tools/worldgen/Clearing.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class WorldHeights;

// A road to lay: the points it must pass, in order.
struct RoadRoute {
    std::vector<Vec2> waypoints;  // world x, z
    bool closed = false;          // a loop back to the first waypoint
};

class RoadNetwork {
public:
    static constexpr float kHalfWidth = 2.5f;  // the driven surface
    static constexpr float kStep = 2;          // metres between centreline points

    std::vector<std::vector<Vec3>> roads;  // centrelines; a closed road repeats its first point last

    // Lays the routes on the ground: bends between far waypoints, then heights following the ground
    // smoothly, level in clearings.
    void Lay(const std::vector<RoadRoute>& routes, uint64_t seed, const WorldHeights& ground,
             const std::vector<Clearing>& clearings);
    // The nearest centreline within maxDistance: its distance and the road's surface height there.
    bool Nearest(Vec2 p, float maxDistance, float& distance, float& surface) const;

private:
    void Index();
    static constexpr float kBucket = 16;
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> buckets;  // cell -> (road, segment)
};
