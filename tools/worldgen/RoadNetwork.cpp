/*
 * Turns waypoint lists into evenly spaced centrelines with heights, and answers distance queries
 * against them. Lay takes each route through Bend, the spline and Resample to get its plan, then
 * samples the ground and smooths the result. Index files the finished segments in a grid that
 * Nearest searches; the grid holds indices into roads, so changing roads without running Index
 * again leaves it stale. Lay reads the ground as it stands at the call, so WorldGenerator flattens
 * the clearings before it and carves the roads after.
 */
#include "tools/worldgen/RoadNetwork.h"

#include "tools/worldgen/SeedRandom.h"
#include "tools/worldgen/WorldHeights.h"

#include <algorithm>
#include <cmath>

namespace {

// Centripetal Catmull-Rom between p1 and p2: never loops or cusps where waypoints crowd together.
Vec2 CatmullRom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t)
{
    // Knot gaps are the square root of the distance: points 9 m apart lie 3 apart. The floor keeps
    // the divisions below finite when two points coincide.
    auto knot = [](float k, Vec2 a, Vec2 b) { return k + std::max(std::sqrt(glm::length(b - a)), 1e-3f); };
    const float t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
    const float u = t1 + (t2 - t1) * t;
    const Vec2 a1 = p0 * ((t1 - u) / (t1 - t0)) + p1 * ((u - t0) / (t1 - t0));
    const Vec2 a2 = p1 * ((t2 - u) / (t2 - t1)) + p2 * ((u - t1) / (t2 - t1));
    const Vec2 a3 = p2 * ((t3 - u) / (t3 - t2)) + p3 * ((u - t2) / (t3 - t2));
    const Vec2 b1 = a1 * ((t2 - u) / (t2 - t0)) + a2 * ((u - t0) / (t2 - t0));
    const Vec2 b2 = a2 * ((t3 - u) / (t3 - t1)) + a3 * ((u - t1) / (t3 - t1));
    return b1 * ((t2 - u) / (t2 - t1)) + b2 * ((u - t1) / (t2 - t1));
}

// Long straight legs get bends: points pushed sideways at random, never near the waypoints themselves.
std::vector<Vec2> Bend(const RoadRoute& route, SeedRandom& random)
{
    std::vector<Vec2> out;
    const std::size_t n = route.waypoints.size();
    // A closed route has one more leg, from the last waypoint to the first. The open count needs a
    // non-empty list, which Lay ensures by skipping routes under two waypoints.
    const std::size_t legs = route.closed ? n : n - 1;
    for (std::size_t i = 0; i < legs; ++i) {
        const Vec2 a = route.waypoints[i], b = route.waypoints[(i + 1) % n];
        out.push_back(a);
        const float length = glm::length(b - a);
        if (length < 160) continue;
        // A 400 m leg gets 3 extra points, at its quarters; a 160 m leg gets one, in the middle.
        // Dividing by extra + 1 keeps them off both ends.
        const int extra = int(length / 120);
        const Vec2 side = Vec2(-(b - a).y, (b - a).x) / length;
        for (int e = 1; e <= extra; ++e)
            out.push_back(a + (b - a) * (float(e) / float(extra + 1)) + side * float(random.Range(-28, 28)));
    }
    if (!route.closed) out.push_back(route.waypoints.back());
    return out;
}

// Even spacing along the curve, by arc length.
std::vector<Vec2> Resample(const std::vector<Vec2>& dense, float step)
{
    std::vector<Vec2> out{dense.front()};
    float carried = 0;
    for (std::size_t i = 1; i < dense.size(); ++i) {
        Vec2 a = dense[i - 1];
        const Vec2 b = dense[i];
        float seg = glm::length(b - a);
        // carried is the length walked since the last output point and stays below step between
        // segments, so seg is above zero here. With step 2, carried 1.5 and seg 1.2, a point falls
        // 0.5 m along and 0.7 m is carried on.
        while (carried + seg >= step) {
            const float t = (step - carried) / seg;
            a = a + (b - a) * t;
            seg = glm::length(b - a);
            out.push_back(a);
            carried = 0;
        }
        carried += seg;
    }
    // The road must end exactly on its last point. A remainder over a quarter step becomes a short
    // last segment; a smaller one is absorbed by moving the last sample.
    if (glm::length(dense.back() - out.back()) > step * 0.25f) out.push_back(dense.back());
    else out.back() = dense.back();
    return out;
}

void SmoothHeights(std::vector<float>& h, bool closed, int half)
{
    const int n = int(h.size());
    // Averages read this copy, so heights already smoothed don't feed into their neighbours.
    std::vector<float> src = h;
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        int count = 0;
        for (int j = i - half; j <= i + half; ++j) {
            int k = j;
            // The second addition is for negative j, whose remainder is negative: with n = 101, j
            // = -10 gives 90.
            if (closed) k = ((j % (n - 1)) + (n - 1)) % (n - 1);  // the last point repeats the first
            else if (k < 0 || k >= n) continue;
            sum += src[size_t(k)];
            ++count;
        }
        h[size_t(i)] = float(sum / count);
    }
    if (closed) h.back() = h.front();
}

}  // namespace

void RoadNetwork::Lay(const std::vector<RoadRoute>& routes, uint64_t seed, const WorldHeights& ground,
                      const std::vector<Clearing>& clearings)
{
    roads.clear();
    // One stream runs through all the routes, so a change in one route's long legs also moves the
    // bends of those after it.
    SeedRandom random(seed, 7);
    for (const RoadRoute& route : routes) {
        if (route.waypoints.size() < 2) continue;
        std::vector<Vec2> points = Bend(route, random);
        const std::size_t n = points.size();
        std::vector<Vec2> dense;
        const std::size_t spans = route.closed ? n : n - 1;
        for (std::size_t i = 0; i < spans; ++i) {
            auto at = [&](long j) {
                if (route.closed) return points[size_t(((j % long(n)) + long(n)) % long(n))];
                return points[size_t(std::clamp(j, 0l, long(n) - 1))];
            };
            const long s = long(i);
            const Vec2 p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
            const int steps = std::max(4, int(glm::length(p2 - p1) / 0.5f));
            // At an open end the clamp in at() repeats the end point. Its neighbour is mirrored
            // through it instead: ends (0, 0) and (10, 0) give (-10, 0), so the road leaves
            // straight.
            for (int k = 0; k < steps; ++k)
                dense.push_back(CatmullRom(p0 == p1 ? p1 * 2.f - p2 : p0, p1, p2, p3 == p2 ? p2 * 2.f - p1 : p3,
                                           float(k) / float(steps)));
        }
        dense.push_back(route.closed ? points.front() : points.back());
        const std::vector<Vec2> line = Resample(dense, kStep);

        // Heights: the ground smoothed along the road, held level where the road crosses a clearing.
        std::vector<float> h(line.size());
        std::vector<float> level(line.size(), 0), levelHeight(line.size(), 0);
        for (std::size_t i = 0; i < line.size(); ++i) {
            h[i] = ground.HeightAt(line[i].x, line[i].y);
            for (const Clearing& c : clearings) {
                const float w = c.Weight(line[i].x, line[i].y);
                // Where clearings overlap, the one with the strongest weight sets the height.
                if (w > level[i]) {
                    level[i] = w;
                    levelHeight[i] = c.height;
                }
            }
        }
        // Smoothing drags the level stretches towards their surroundings, so each pass ends by
        // pulling them back. At weight 0.5, a height of 12 in a clearing at 10 becomes 11; at
        // weight 0 it stays.
        for (int pass = 0; pass < 3; ++pass) {
            SmoothHeights(h, route.closed, 10);
            for (std::size_t i = 0; i < h.size(); ++i) h[i] += (levelHeight[i] - h[i]) * level[i];
        }
        std::vector<Vec3> road(line.size());
        for (std::size_t i = 0; i < line.size(); ++i) road[i] = Vec3(line[i].x, h[i], line[i].y);
        roads.push_back(std::move(road));
    }
    Index();
}

void RoadNetwork::Index()
{
    buckets.clear();
    for (int r = 0; r < int(roads.size()); ++r)
        for (int s = 0; s + 1 < int(roads[size_t(r)].size()); ++s) {
            const Vec3 a = roads[size_t(r)][size_t(s)], b = roads[size_t(r)][size_t(s + 1)];
            // A segment goes into every cell its bounding box touches, so one from x = 15 to 17 is
            // found from cells 0 and 1. Rounding down keeps negative coordinates out of cell 0.
            const int x0 = int(std::floor(std::min(a.x, b.x) / kBucket)),
                      x1 = int(std::floor(std::max(a.x, b.x) / kBucket));
            const int z0 = int(std::floor(std::min(a.z, b.z) / kBucket)),
                      z1 = int(std::floor(std::max(a.z, b.z) / kBucket));
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) buckets[{x, z}].push_back({r, s});
        }
}

// The limit is inclusive, and both outputs are left untouched when nothing is in reach. p.y is the
// world's z.
bool RoadNetwork::Nearest(Vec2 p, float maxDistance, float& distance, float& surface) const
{
    bool found = false;
    float best = maxDistance;
    const int x0 = int(std::floor((p.x - maxDistance) / kBucket)), x1 = int(std::floor((p.x + maxDistance) / kBucket));
    const int z0 = int(std::floor((p.y - maxDistance) / kBucket)), z1 = int(std::floor((p.y + maxDistance) / kBucket));
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            auto it = buckets.find({x, z});
            if (it == buckets.end()) continue;
            for (auto [r, s] : it->second) {
                const Vec3 a = roads[size_t(r)][size_t(s)], b = roads[size_t(r)][size_t(s + 1)];
                const Vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.y - a.z);
                const float len2 = glm::dot(ab, ab);
                // Clamping keeps the closest point on the segment; a zero-length segment counts as
                // its start point.
                const float t = len2 > 0 ? std::clamp(glm::dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
                const float d = glm::length(ap - ab * t);
                if (d <= best) {
                    best = d;
                    surface = a.y + (b.y - a.y) * t;
                    found = true;
                }
            }
        }
    if (found) distance = best;
    return found;
}
