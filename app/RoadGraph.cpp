/*
 * Turns road polylines into an undirected graph of points and finds cheap ways over it. Reading
 * checks the whole JSON text first and only then builds, so a rejected text leaves the earlier
 * graph as it was. Building fills two parallel arrays, the points and each point's neighbours, so
 * one index names a point in both. Searches only read these arrays; a new build renumbers the
 * points, and an index kept from before it no longer holds.
 */
#include "app/RoadGraph.h"

#include "engine/core/FieldCodecs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <queue>

namespace {
constexpr float kWorldReach = 100000;  // metres: no coordinate of the roads file lies further out
constexpr int kSameRoadApart = 10;     // points along one road between two that a crossing joins

float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

// Keeps neighbour lists symmetric, which is why looking through one side is enough to detect an
// existing link. Both indices must already have a slot in next.
void RoadGraph::Link(int a, int b)
{
    auto& na = next[size_t(a)];
    if (a == b || std::find(na.begin(), na.end(), b) != na.end()) return;
    na.push_back(b);
    next[size_t(b)].push_back(a);
}

void RoadGraph::Build(const std::vector<std::vector<Vec3>>& roads)
{
    points.clear();
    next.clear();
    struct Place {
        int road, index, count;  // count: the road's own points, to measure how far apart along it
        bool closed;
    };
    std::vector<Place> places;
    for (size_t r = 0; r < roads.size(); ++r) {
        const std::vector<Vec3>& road = roads[r];
        // A closed road repeats its first point at the end. The repeat is left out of count, so
        // the ring shares one node there and is joined by a link from last to first instead.
        const bool closed = road.size() > 2 && road.front() == road.back();
        const int count = int(road.size()) - (closed ? 1 : 0);
        const int first = int(points.size());
        for (int i = 0; i < count; ++i) {
            points.push_back(road[size_t(i)]);
            places.push_back({int(r), i, count, closed});
        }
        // Link indexes next for both ends, so the new points need their lists before the loop
        // below.
        next.resize(points.size());
        for (int i = 1; i < count; ++i) Link(first + i - 1, first + i);
        if (closed && count > 2) Link(first + count - 1, first);
    }
    // Crossings: points of other roads, or of parts of the same road well apart along it, that lie
    // within kJoin of each other. A grid of kJoin cells finds them among the neighbouring cells.
    std::map<std::pair<int, int>, std::vector<int>> cells;
    auto cellOf = [](Vec3 p) { return std::pair(int(std::floor(p.x / kJoin)), int(std::floor(p.z / kJoin))); };
    for (int n = 0; n < int(points.size()); ++n) cells[cellOf(points[size_t(n)])].push_back(n);
    for (int n = 0; n < int(points.size()); ++n) {
        const auto [cx, cz] = cellOf(points[size_t(n)]);
        const Place& a = places[size_t(n)];
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                auto it = cells.find({cx + dx, cz + dz});
                if (it == cells.end()) continue;
                for (int m : it->second) {
                    const Place& b = places[size_t(m)];
                    // Taking only m above n handles each pair once. The cells are horizontal but
                    // this distance includes height, so a bridge more than kJoin above another
                    // road is not joined to it.
                    if (m <= n || glm::distance(points[size_t(n)], points[size_t(m)]) > kJoin) continue;
                    if (a.road == b.road) {
                        int apart = std::abs(a.index - b.index);
                        // Round a ring the shorter way counts: with 100 points, indices 2 and 97
                        // are 95 apart one way but 5 the other, so they are not taken for a
                        // crossing.
                        if (a.closed) apart = std::min(apart, a.count - apart);
                        if (apart < kSameRoadApart) continue;
                    }
                    Link(n, m);
                }
            }
    }
}

bool RoadGraph::Read(const std::string& path, const std::string& text, std::string& error)
{
    Json doc;
    std::string why;
    if (!ParseData(text, doc, why)) {
        error = DataError(path, "", why);
        return false;
    }
    DataReader top(doc, why);
    if (!top.IsObject("an object with \"roads\"") || !top.Only({"roads"})) {
        error = DataError(path, "", why);
        return false;
    }
    const Json* list = codec::Member(doc, "roads");
    if (!list || !list->is_array()) {
        error = DataError(path, "roads", "expected an array of roads");
        return false;
    }
    std::vector<std::vector<Vec3>> roads;
    for (size_t r = 0; r < list->size(); ++r) {
        const std::string place = "roads[" + std::to_string(r) + "]";
        DataReader road((*list)[r], why, place);
        bool closed = false;
        std::vector<float> flat;
        if (!road.IsObject("a road object") || !road.Only({"closed", "points"}) || !road.Need("closed", closed) ||
            !road.Need("points", flat)) {
            error = DataError(path, "", why);
            return false;
        }
        if (flat.size() % 3 != 0 || flat.size() < 6) {
            error = DataError(path, place + ".points", "expected x, y, z of two points or more");
            return false;
        }
        std::vector<Vec3> line;
        for (size_t i = 0; i < flat.size(); i += 3) {
            const Vec3 p(flat[i], flat[i + 1], flat[i + 2]);
            if (std::abs(p.x) > kWorldReach || std::abs(p.y) > kWorldReach || std::abs(p.z) > kWorldReach) {
                error = DataError(path, place + ".points", "point " + std::to_string(i / 3) + " lies out of the world");
                return false;
            }
            line.push_back(p);
        }
        // The same test as in Build, which works out closedness from the points alone; agreement
        // here means the flag need not be passed on.
        if (closed != (line.size() > 2 && line.front() == line.back())) {
            error = DataError(path, place,
                              closed ? "closed, yet its last point is not its first"
                                     : "not closed, yet its last point repeats its first");
            return false;
        }
        roads.push_back(std::move(line));
    }
    Build(roads);
    return true;
}

// Height is ignored, the lower index wins a tie, and an empty graph gives -1.
int RoadGraph::Nearest(Vec2 xz) const
{
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int n = 0; n < int(points.size()); ++n) {
        const float d = glm::length(Vec2(points[size_t(n)].x, points[size_t(n)].z) - xz);
        if (d < bestDistance) bestDistance = d, best = n;
    }
    return best;
}

// A* search from the point nearest to from. The result runs from start to goal with both included,
// is a single point when they coincide, and is empty when the graph is empty, goal is out of range
// or no links lead there.
std::vector<Vec3> RoadGraph::Plan(Vec2 from, Vec2 heading, int goal, float uTurnCost) const
{
    const int start = Nearest(from);
    if (start < 0 || goal < 0 || goal >= int(points.size())) return {};
    const Vec3& end = points[size_t(goal)];
    std::vector<float> cost(points.size(), std::numeric_limits<float>::infinity());
    std::vector<int> came(points.size(), -1);
    using Entry = std::pair<float, int>;  // cost so far plus the straight distance left, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[size_t(start)] = 0;
    // The horizontal straight distance never exceeds the length of the links left, so the goal's
    // cost is final when it is first popped.
    open.push({Flat(points[size_t(start)], end), start});
    const bool headed = glm::length(heading) > 1e-6f;
    while (!open.empty()) {
        const auto [f, n] = open.top();
        open.pop();
        if (n == goal) break;
        // Entries are not updated in the queue, only added again. One pushed at cost 12 for a
        // point since reached at 9 is skipped here; the small margin absorbs float rounding from
        // adding and subtracting the estimate.
        if (f - Flat(points[size_t(n)], end) > cost[size_t(n)] + 1e-3f) continue;  // a stale entry
        const Vec3& p = points[size_t(n)];
        for (int m : next[size_t(n)]) {
            const Vec3& q = points[size_t(m)];
            float c = cost[size_t(n)] + glm::distance(p, q);
            // Only links leaving the start can be charged. With heading (0, 1), a neighbour 5
            // behind gives -5 and pays uTurnCost, while one exactly sideways gives 0 and does not.
            if (n == start && headed && glm::dot(Vec2(q.x - p.x, q.z - p.z), heading) < 0) c += uTurnCost;
            if (c >= cost[size_t(m)]) continue;
            cost[size_t(m)] = c;
            came[size_t(m)] = n;
            open.push({c + Flat(q, end), m});
        }
    }
    if (goal != start && came[size_t(goal)] < 0) return {};
    std::vector<Vec3> route;
    // Walks the predecessors back from the goal, hence the reversal afterwards.
    for (int n = goal; n >= 0; n = n == start ? -1 : came[size_t(n)]) route.push_back(points[size_t(n)]);
    std::reverse(route.begin(), route.end());
    return route;
}
