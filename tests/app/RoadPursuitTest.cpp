// The pursuit of a route: which way it steers, what speed it picks on a straight and before a
// bend, and a drive of a simple car round a corner that stops at the end with every pedal up.
#include "app/RoadPursuit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr float kPi = 3.14159265f;

// Points about 2 m apart: north from (0, 0) for `straight` metres, then a quarter circle of the
// given radius to the right (toward +X), then east for `after` metres.
std::vector<Vec3> Corner(float straight, float radius, float after)
{
    std::vector<Vec3> out;
    for (float z = 0; z < straight; z += 2) out.push_back({0, 0, z});
    const int arc = int(std::ceil(radius * kPi / 2 / 2));
    for (int i = 0; i <= arc; ++i) {
        const float a = kPi / 2 * float(i) / float(arc);
        out.push_back({radius - radius * std::cos(a), 0, straight + radius * std::sin(a)});
    }
    for (float x = 2; x <= after; x += 2) out.push_back({radius + x, 0, straight + radius});
    return out;
}

RoadPursuit::Car At(Vec2 position, Vec2 forward, float speed)
{
    RoadPursuit::Car c;
    c.position = position;
    c.forward = glm::normalize(forward);
    c.speed = speed;
    return c;
}
}  // namespace

TEST(RoadPursuit, SteersBackOntoTheRouteAndKeepsCruisingSpeedOnAStraight)
{
    RoadPursuit p;
    p.SetRoute(Corner(200, 10, 0));
    struct Case {
        Vec2 position, forward;
        float sign;  // of the steering
    } cases[] = {
        {{-1.5f, 20}, {0, 1}, 1},  // left of the road, heading along it: steer right
        {{1.5f, 20}, {0, 1}, -1},  // right of it: left
        {{0, 20}, {0.3f, 1}, -1},  // on it, nosing right: left
        {{0, 20}, {-0.3f, 1}, 1},  // nosing left: right
        {{0, 20}, {0, -1}, 1},     // facing back the wrong way: full lock round
    };
    for (const Case& c : cases) {
        const RoadPursuit::Command cmd = p.Step(At(c.position, c.forward, 5));
        EXPECT_GT(cmd.steer * c.sign, 0.05f) << c.position.x << " " << c.forward.x << " " << c.forward.y;
    }
    const RoadPursuit::Command centred = p.Step(At({0, 20}, {0, 1}, 5));
    EXPECT_NEAR(centred.steer, 0, 1e-3f);
    EXPECT_FLOAT_EQ(centred.wantedSpeed, p.cruiseSpeed);
    EXPECT_GT(centred.gas, 0);
    EXPECT_EQ(centred.brake, 0);
    // At cruising speed it coasts; well over it, it brakes.
    const RoadPursuit::Command cruising = p.Step(At({0, 22}, {0, 1}, p.cruiseSpeed));
    EXPECT_EQ(cruising.gas + cruising.brake, 0);
    EXPECT_GT(p.Step(At({0, 24}, {0, 1}, p.cruiseSpeed + 4)).brake, 0);
}

TEST(RoadPursuit, SlowsBeforeATightBendAndSteersIntoIt)
{
    RoadPursuit p;
    p.SetRoute(Corner(100, 8, 100));
    EXPECT_NEAR(p.CurvatureAt(100 / 2 + 3), 1.0f / 8, 0.02f);  // in the arc
    EXPECT_EQ(p.CurvatureAt(10), 0);                           // on the straight

    const float bendSpeed = std::sqrt(p.lateralGrip * 8);
    // Far before the bend at cruising speed: no need to slow yet.
    EXPECT_EQ(p.Step(At({0, 40}, {0, 1}, p.cruiseSpeed)).brake, 0);
    // Close before it: a wanted speed under cruising, and the brake.
    const RoadPursuit::Command before = p.Step(At({0, 94}, {0, 1}, p.cruiseSpeed));
    EXPECT_LT(before.wantedSpeed, p.cruiseSpeed - 1.5f);
    EXPECT_GT(before.brake, 0);
    // In the bend: the speed it allows, steering right.
    const float a = kPi / 4;
    const RoadPursuit::Command in =
        p.Step(At({8 - 8 * std::cos(a), 100 + 8 * std::sin(a)}, {std::sin(a), std::cos(a)}, bendSpeed));
    EXPECT_NEAR(in.wantedSpeed, bendSpeed, 0.5f);
    EXPECT_GT(in.steer, 0.2f);
}

// A car that turns as a bicycle does and speeds up and slows down with its pedals, driven over
// the corner at a fixed step: it keeps to the road, takes the bend slowly, stops at the end and
// then lets every pedal go.
TEST(RoadPursuit, DrivesARouteRoundACornerAndStopsAtItsEnd)
{
    RoadPursuit p;
    const std::vector<Vec3> route = Corner(60, 12, 40);
    p.SetRoute(route);
    const float dt = 0.02f, reach = 32;
    Vec2 position(0.8f, -3), forward(0, 1);
    float speed = 0, steer = 0, widest = 0, fastestInBend = 0;
    RoadPursuit::Command c;
    int t = 0;
    for (; t < 60 / dt; ++t) {
        RoadPursuit::Car car = At(position, forward, speed);
        car.steerReach = reach;
        c = p.Step(car);
        if (c.arrived) break;
        widest = std::max(widest, t * dt > 2 ? c.offRoute : 0.0f);
        if (position.y > 62 && position.x < 10) fastestInBend = std::max(fastestInBend, speed);
        steer += std::clamp(c.steer - steer, -3 * dt, 3 * dt);  // the wheels turn at a finite rate
        speed = std::max(0.0f, speed + (3.0f * c.gas - 7.0f * c.brake - 0.2f) * dt);
        const float turn = speed / car.wheelbase * std::tan(glm::radians(steer * reach)) * dt;
        forward = glm::normalize(Vec2(forward.x * std::cos(turn) + forward.y * std::sin(turn),
                                      -forward.x * std::sin(turn) + forward.y * std::cos(turn)));
        position += forward * speed * dt;
    }
    ASSERT_TRUE(c.arrived) << "stopped " << glm::length(position - Vec2(route.back().x, route.back().z)) << " m off";
    EXPECT_LE(glm::length(position - Vec2(route.back().x, route.back().z)), p.arriveDistance);
    EXPECT_LT(widest, 1.5f);  // within the road's half width
    EXPECT_LT(fastestInBend, std::sqrt(p.lateralGrip * 12) + 1.5f);
    EXPECT_EQ(c.gas + c.brake + c.steer, 0);
    EXPECT_LT(t * dt, 30);
}

// A car whose pedals mean what the game's car's do: the brake pedal brakes it while it rolls forwards
// faster than 0.42 m/s and drives it backwards once slower; the gas the other way round; with
// neither it holds still under 0.42 m/s and otherwise rolls on, slowing a little. `pull` is what a
// slope adds along its heading (m/s², downhill forwards positive). Every case must end stopped near
// the route's end with every pedal up.
TEST(RoadPursuit, ClosesInOnTheEndWhenItRollsOnDownhillOrStopsPastOrBesideIt)
{
    struct Case {
        const char* what;
        Vec2 position;
        float speed, pull;
    } cases[] = {
        {"down a slope to the end", {0, 0}, 0, 0.5f},
        {"stopped 6 m past the end", {0, 66}, 0, 0},
        {"rolling on 6 m past the end", {0, 66}, 2, 0.3f},
        {"stopped 6 m beside the end", {6, 60}, 0, 0},
    };
    constexpr float kHeld = 0.42f, dt = 0.02f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RoadPursuit p;
        std::vector<Vec3> route;
        for (float z = 0; z <= 60; z += 2) route.push_back({0, 0, z});
        p.SetRoute(route);
        Vec2 position = k.position, forward(0, 1);
        float speed = k.speed, steer = 0;
        RoadPursuit::Command c;
        for (int t = 0; t < 60 / dt && !c.arrived; ++t) {
            RoadPursuit::Car car = At(position, forward, speed);
            c = p.Step(car);
            if (c.arrived) break;
            float accel = k.pull;
            if (c.brake > 0) accel += speed > kHeld ? -7 * c.brake : -2 * c.brake;
            else if (c.gas > 0) accel += speed < -kHeld ? 7 * c.gas : 3 * c.gas;
            else if (std::abs(speed) < kHeld) accel = -speed / dt;  // held on its brakes
            else accel -= std::copysign(0.2f, speed);
            speed += accel * dt;
            steer += std::clamp(c.steer - steer, -3 * dt, 3 * dt);
            const float turn = speed / car.wheelbase * std::tan(glm::radians(steer * car.steerReach)) * dt;
            forward = glm::normalize(Vec2(forward.x * std::cos(turn) + forward.y * std::sin(turn),
                                          -forward.x * std::sin(turn) + forward.y * std::cos(turn)));
            position += forward * speed * dt;
        }
        ASSERT_TRUE(c.arrived) << "at " << position.x << ", " << position.y << " going " << speed;
        EXPECT_LE(glm::length(position - Vec2(0, 60)), p.arriveDistance);
        EXPECT_EQ(c.gas + c.brake + c.steer, 0);
    }
}
