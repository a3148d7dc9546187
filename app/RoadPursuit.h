#pragma once
// Drives a car along a route of road points as a driver judges it: pure pursuit steers toward a
// point on the route ahead, further ahead the faster the car goes; the speed keeps to what the
// bends ahead allow (from the route's curvature) and to what stops the car at the route's end.
// Each step turns that into how far the gas and brake pedals should be down. The pedals mean what a
// car's do: the brake pedal brakes a car rolling forwards and, once it has stopped, drives it
// backwards; the gas brakes a car rolling backwards. A car that has come past the route's end
// without reaching it (rolled on downhill, or stopped beside it) closes in on the end at a crawl,
// forwards or backwards, whichever way the end lies.

#include "engine/core/Math.h"

#include <vector>

class RoadPursuit {
public:
    // What the driver sees of the car at one moment.
    struct Car {
        Vec2 position{0};    // world x, z
        Vec2 forward{0, 1};  // x, z, unit
        float speed = 0;     // m/s along forward, negative backwards
        float wheelbase = 2.6f;
        float steerReach = 32;  // degrees the front wheels turn at full steering, at this speed
    };
    // What to do with the controls for the coming moment.
    struct Command {
        float steer = 0;         // -1 left .. 1 right
        float gas = 0;           // pedal down, 0..1
        float brake = 0;         // pedal down, 0..1
        float wantedSpeed = 0;   // m/s
        float distanceLeft = 0;  // along the route to its end, metres
        float offRoute = 0;      // metres from the route, sideways
        bool arrived = false;    // stopped within arriveDistance of the end: every pedal up
    };

    float cruiseSpeed = 10;      // m/s on a straight road (36 km/h)
    float lateralGrip = 2.5f;    // m/s² of sideways pull allowed round a bend
    float braking = 2.5f;        // m/s² the speed plan slows down at
    float lookAhead = 4;         // metres ahead on the route at a standstill
    float lookAheadTime = 0.7f;  // and this many seconds of the speed further
    float arriveDistance = 3;    // the end is reached this near, straight
    float stoppedSpeed = 0.4f;   // m/s under which the car counts as stopped
    float releaseBrake = 0.4f;   // m/s under which the brake comes up: a car this slow holds itself
                                 // (let up sooner, it rolls on down a slope), and the pedal held on
                                 // would drive it backwards
    float crawlSpeed = 1.5f;     // m/s closing in on an end the route has passed

    void SetRoute(std::vector<Vec3> points);  // two or more; one point is a route to stand at
    const std::vector<Vec3>& Route() const { return route; }
    Command Step(const Car& car);

    float CurvatureAt(size_t i) const { return curvature[i]; }  // 1/metres at route point i

private:
    Vec2 At(float s) const;  // the route's point s metres from its start
    Command CloseIn(const Car& car, Command c, float toEnd);
    void Progress(Vec2 position, float& s, float& side);

    std::vector<Vec3> route;
    std::vector<float> along;      // metres from the start to each point
    std::vector<float> curvature;  // 1/metres, over a few points either side
    size_t segment = 0;            // the segment the car was last beside
    bool closing = false;          // closing in on the end since the route was passed
    bool closingBackwards = false;
};
