#pragma once
// The roads as a graph to plan drives on: every centreline point a node, joined to its neighbours
// along its road and to the points of other roads (or of far parts of its own) within kJoin, where
// roads meet or cross. Routes are planned with A* over the distances between the points.

#include "engine/core/Math.h"

#include <string>
#include <vector>

class RoadGraph {
public:
    static constexpr float kJoin = 4;  // metres between points of crossing roads that join them

    // The roads' centrelines, one a road; a closed road repeats its first point last.
    void Build(const std::vector<std::vector<Vec3>>& roads);
    // Reads data/roads.json as worldgen writes it; false with "path: place: reason".
    bool Read(const std::string& path, const std::string& text, std::string& error);

    bool Empty() const { return points.empty(); }
    size_t Size() const { return points.size(); }
    const Vec3& Point(int node) const { return points[size_t(node)]; }
    int Nearest(Vec2 xz) const;  // the node nearest a world point, -1 when there are none

    // The points from the node nearest `from` to the node `goal`, both included; empty when no road
    // leads there. A route that sets off against `heading` (x, z; zero for any) costs uTurnCost more,
    // so a car keeps its way round a loop rather than turning on the road.
    std::vector<Vec3> Plan(Vec2 from, Vec2 heading, int goal, float uTurnCost = 200) const;

private:
    void Link(int a, int b);

    std::vector<Vec3> points;
    std::vector<std::vector<int>> next;  // each node's neighbours
};
