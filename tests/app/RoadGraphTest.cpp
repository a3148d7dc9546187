// Routes over the roads: along a road and round a junction onto another, the way the car faces
// kept on a loop, no route between roads that never meet, and refusals of bad road files.
#include "app/RoadGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {
// Points every 2 m from a to b, both included.
std::vector<Vec3> Line(Vec3 a, Vec3 b)
{
    std::vector<Vec3> out;
    const int steps = int(std::round(glm::distance(a, b) / 2));
    for (int i = 0; i <= steps; ++i) out.push_back(a + (b - a) * (float(i) / float(steps)));
    return out;
}

// A ring of the given radius round the origin, points about 2 m apart, closed.
std::vector<Vec3> Ring(float radius)
{
    std::vector<Vec3> out;
    const int n = int(2 * 3.14159265f * radius / 2);
    for (int i = 0; i < n; ++i) {
        const float a = 2 * 3.14159265f * float(i) / float(n);
        out.push_back(Vec3(radius * std::sin(a), 0, radius * std::cos(a)));
    }
    out.push_back(out.front());
    return out;
}

float Length(const std::vector<Vec3>& route)
{
    float sum = 0;
    for (size_t i = 1; i < route.size(); ++i) sum += glm::distance(route[i - 1], route[i]);
    return sum;
}

float Flat(Vec3 a, Vec2 b) { return glm::length(Vec2(a.x, a.z) - b); }
}  // namespace

// An east-west road crossed halfway by a north-south one (they share no point there), and a
// road far off that meets neither.
TEST(RoadGraph, RoutesGoAlongRoadsAndTurnAtTheirJunction)
{
    RoadGraph g;
    g.Build({Line({0, 0, 0}, {40, 0, 0}), Line({21, 0, -20}, {21, 0, 20}), Line({500, 0, 0}, {540, 0, 0})});
    const int north = g.Nearest({21, 20});
    ASSERT_GE(north, 0);
    EXPECT_EQ(Flat(g.Point(north), {21, 20}), 0);

    const std::vector<Vec3> route = g.Plan({0.5f, 1.0f}, {1, 0}, north);
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(Flat(route.front(), {0, 0}), 0);  // from the point nearest the car
    EXPECT_EQ(route.back(), g.Point(north));
    for (size_t i = 1; i < route.size(); ++i) EXPECT_LE(glm::distance(route[i - 1], route[i]), RoadGraph::kJoin);
    EXPECT_NEAR(Length(route), 21 + 20, 2.5f);  // east to the junction, then north: no detour

    // Nothing joins the far road to the others.
    EXPECT_TRUE(g.Plan({0, 0}, {1, 0}, g.Nearest({540, 0})).empty());
    // A route to the point the car stands at is that point.
    EXPECT_EQ(g.Plan({40, 0}, {1, 0}, g.Nearest({40, 0})).size(), 1u);
}

TEST(RoadGraph, ARouteKeepsTheWayTheCarFacesRoundALoopUnlessTheTurnIsWorthIt)
{
    RoadGraph g;
    g.Build({Ring(40)});  // about 251 m round, clockwise seen from above as the points go
    // A car at the top of the ring heading clockwise (+X there), a goal 20 m back the other way.
    const int goal = g.Nearest({-20 * std::sqrt(3.0f), 20});
    const float back = Length(g.Plan({0, 40}, {0, 0}, goal));  // with no heading: the short way
    EXPECT_LT(back, 45);
    const float ahead = Length(g.Plan({0, 40}, {1, 0}, goal));
    EXPECT_GT(ahead, 200);
    // With a smaller price on turning round, the short way back wins again.
    EXPECT_LT(Length(g.Plan({0, 40}, {1, 0}, goal, 50)), 45);
}

TEST(RoadGraph, BadRoadFilesAreRefusedWithThePlaceAndTheReason)
{
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"{\"roads\": [", "roads.json: byte"},
        {"[]", "roads.json: expected an object"},
        {"{\"roads\": [], \"extra\": 1}", "extra"},
        {"{\"roads\": 3}", "roads.json: roads: expected an array"},
        {"{\"roads\": [{\"closed\": false}]}", "roads[0]: missing \"points\""},
        {"{\"roads\": [{\"closed\": false, \"points\": [1, 2, 3, 4]}]}", "roads[0].points: expected x, y, z"},
        {"{\"roads\": [{\"closed\": false, \"points\": [0, 0, 0, 1e9, 0, 0]}]}", "point 1 lies out of the world"},
        {"{\"roads\": [{\"closed\": true, \"points\": [0, 0, 0, 2, 0, 0, 4, 0, 0]}]}",
         "its last point is not its first"},
        {"{\"roads\": [{\"closed\": \"yes\", \"points\": [0, 0, 0, 2, 0, 0]}]}", "roads[0].closed"},
    };
    for (const Case& c : cases) {
        RoadGraph g;
        std::string error;
        EXPECT_FALSE(g.Read("roads.json", c.text, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    }
}

// The build's own roads read back as the graph the driving plans on: the save points' loop is
// one closed road, and save point 1 is reached from save point 0's car spot along the road.
TEST(RoadGraph, TheBuildsRoadsReadAndJoinTheSavePoints)
{
    std::ifstream in(MF_BINARY_DIR "/assets/data/roads.json", std::ios::binary);
    ASSERT_TRUE(in) << "the build writes data/roads.json";
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_LT(text.str().size(), 400u * 1024) << "kept small";
    RoadGraph g;
    std::string error;
    ASSERT_TRUE(g.Read("roads.json", text.str(), error)) << error;
    EXPECT_GT(g.Size(), 1000u);
    const int sp1 = g.Nearest({1000, 1000});
    EXPECT_LT(Flat(g.Point(sp1), {1000, 1000}), 1.5f);
    const std::vector<Vec3> route = g.Plan({946, 1000}, {1, 0}, sp1);
    EXPECT_NEAR(Length(route), 54, 3);
    for (Vec2 sp : {Vec2(1140, 1070), Vec2(840, 1080)})
        EXPECT_FALSE(g.Plan({946, 1000}, {1, 0}, g.Nearest(sp)).empty());
}
