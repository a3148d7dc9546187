#include "app/RoadPursuit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int kCurveSpan = 2;        // points either side a bend's curvature is measured over
constexpr size_t kSearchAhead = 30;  // segments ahead of the last one the car may have got to
constexpr float kStopShort = 0.5f;   // metres before the end the speed plan comes to 0

Vec2 Flat(Vec3 v) { return Vec2(v.x, v.z); }
}  // namespace

void RoadPursuit::SetRoute(std::vector<Vec3> points)
{
    route = std::move(points);
    segment = 0;
    closing = false;
    along.assign(route.size(), 0);
    curvature.assign(route.size(), 0);
    for (size_t i = 1; i < route.size(); ++i)
        along[i] = along[i - 1] + glm::length(Flat(route[i]) - Flat(route[i - 1]));
    const size_t n = route.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i >= kCurveSpan ? i - kCurveSpan : 0, b = std::min(n - 1, i + kCurveSpan);
        const Vec2 in = Flat(route[i]) - Flat(route[a]), out = Flat(route[b]) - Flat(route[i]);
        if (a == i || b == i || glm::length(in) < 1e-3f || glm::length(out) < 1e-3f) continue;
        const float turn = std::abs(std::atan2(in.x * out.y - in.y * out.x, glm::dot(in, out)));
        curvature[i] = 2 * turn / std::max(along[b] - along[a], 1e-3f);
    }
}

Vec2 RoadPursuit::At(float s) const
{
    if (route.size() < 2) return route.empty() ? Vec2(0) : Flat(route.front());
    // Past the end the route goes on straight, so a car closing in on it aims through the end
    // rather than swinging round toward it.
    size_t i = size_t(std::upper_bound(along.begin(), along.end(), s) - along.begin());
    i = std::clamp<size_t>(i, 1, route.size() - 1);
    const Vec2 a = Flat(route[i - 1]), b = Flat(route[i]);
    const float length = along[i] - along[i - 1];
    return length > 1e-6f ? a + (b - a) * ((s - along[i - 1]) / length) : b;
}

// The nearest place on the segments from the last one on to a few ahead: s along the route and
// the signed distance beside it (right positive).
void RoadPursuit::Progress(Vec2 p, float& s, float& side)
{
    float best = std::numeric_limits<float>::infinity();
    const size_t last = std::min(route.size() - 1, segment + kSearchAhead);
    for (size_t i = segment > 0 ? segment - 1 : 0; i < last; ++i) {
        const Vec2 a = Flat(route[i]), b = Flat(route[i + 1]), ab = b - a;
        const float length2 = glm::dot(ab, ab);
        const float t = length2 > 1e-9f ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(p - (a + ab * t));
        if (d >= best) continue;
        best = d;
        segment = i;
        s = along[i] + (along[i + 1] - along[i]) * t;
        side = length2 > 1e-9f && (ab.x * (p - a).y - ab.y * (p - a).x) < 0 ? d : -d;
    }
}

RoadPursuit::Command RoadPursuit::Step(const Car& car)
{
    Command c;
    if (route.empty()) return (c.arrived = true), c;
    float s = 0, side = 0;
    if (route.size() > 1) Progress(car.position, s, side);
    const float total = along.back();
    const float toEnd = glm::length(Flat(route.back()) - car.position);
    c.distanceLeft = route.size() > 1 ? std::max(total - s, 0.0f) : toEnd;
    c.offRoute = std::abs(side);
    const float speed = std::abs(car.speed);
    if (toEnd <= arriveDistance && speed < stoppedSpeed) return (c.arrived = true), c;
    if (route.size() > 1 && (closing || (c.distanceLeft <= kStopShort && toEnd > arriveDistance)))
        return CloseIn(car, c, toEnd);

    // Steering: the arc through the point ahead, as the front wheels' angle over their reach.
    const Vec2 ahead = route.size() > 1 ? At(s + lookAhead + lookAheadTime * speed) : Flat(route.back());
    const Vec2 right(car.forward.y, -car.forward.x);
    const Vec2 to = ahead - car.position;
    const float lateral = glm::dot(to, right), distance2 = glm::dot(to, to);
    if (glm::dot(to, car.forward) <= 0.1f) c.steer = lateral < 0 ? -1.0f : 1.0f;  // behind: full lock round
    else if (distance2 > 1e-6f && car.steerReach > 0) {
        const float wheels = glm::degrees(std::atan(2 * lateral / distance2 * car.wheelbase));
        c.steer = std::clamp(wheels / car.steerReach, -1.0f, 1.0f);
    }

    // Speed: no faster than the bends ahead allow with room to slow down for them, nor than stops
    // the car at the end.
    float wanted = cruiseSpeed;
    const float horizon = cruiseSpeed * cruiseSpeed / (2 * braking) + lookAhead;
    for (size_t i = segment; i < route.size() && along[i] - s <= horizon; ++i) {
        if (curvature[i] <= 1e-6f) continue;
        const float bend = std::sqrt(lateralGrip / curvature[i]);
        wanted = std::min(wanted, std::sqrt(bend * bend + 2 * braking * std::max(along[i] - s, 0.0f)));
    }
    const float room = std::max(c.distanceLeft - kStopShort, 0.0f);
    wanted = std::min(wanted, std::sqrt(2 * braking * room));
    if (toEnd <= arriveDistance || room <= 0) wanted = 0;
    c.wantedSpeed = wanted;

    // Pedals: gas while slower than wanted, more the further off; brake when well over it; coast
    // in between. The brake comes up as the car all but stops.
    const float error = wanted - car.speed;
    if (wanted > 0 && error > 0) c.gas = std::clamp(0.2f + 0.3f * error, 0.0f, 1.0f);
    else if ((wanted <= 0 || error < -0.5f) && car.speed > releaseBrake)
        c.brake = std::clamp(wanted <= 0 ? 0.4f + 0.2f * car.speed : 0.2f - 0.3f * error, 0.0f, 1.0f);
    else if (wanted <= 0 && car.speed < -releaseBrake) c.gas = 0.4f;  // rolling backwards to a stop: the gas brakes
    return c;
}

// Straight for the end at a crawl, steering as on the route; backwards the same steering swings
// the car's tail the way the wheels point, so it brings the tail round to the end. The way it goes
// is kept until the end lies well the other way, so that a car beside the end does not rock.
RoadPursuit::Command RoadPursuit::CloseIn(const Car& car, Command c, float toEnd)
{
    const Vec2 to = Flat(route.back()) - car.position;
    const Vec2 right(car.forward.y, -car.forward.x);
    const float ahead = glm::dot(to, car.forward);
    if (!closing) closingBackwards = ahead < 0;
    else if (closingBackwards ? ahead > arriveDistance : ahead < -arriveDistance) closingBackwards = !closingBackwards;
    closing = true;
    const bool backwards = closingBackwards;
    c.distanceLeft = toEnd;
    const float crawl = toEnd <= arriveDistance
                            ? 0.0f
                            : std::min(crawlSpeed, std::sqrt(2 * braking * std::max(toEnd - arriveDistance / 2, 0.0f)));
    c.wantedSpeed = backwards ? -crawl : crawl;
    if (crawl == 0) {  // near enough: stop
        if (car.speed > releaseBrake) c.brake = 0.5f;
        else if (car.speed < -releaseBrake) c.gas = 0.5f;
        return c;
    }
    if (car.steerReach > 0) {
        const float wheels = glm::degrees(std::atan(2 * glm::dot(to, right) / glm::dot(to, to) * car.wheelbase));
        c.steer = std::clamp(wheels / car.steerReach, -1.0f, 1.0f);
    }
    const float error = c.wantedSpeed - car.speed;
    if (!backwards) {
        if (car.speed < -releaseBrake) c.gas = 0.4f;  // still rolling back: the gas brakes first
        else if (error > 0) c.gas = std::clamp(0.2f + 0.3f * error, 0.0f, 0.5f);
        else if (error < -0.5f && car.speed > releaseBrake) c.brake = 0.4f;
    } else {
        if (car.speed > releaseBrake) c.brake = 0.4f;  // still rolling forwards: brake first
        else if (error < 0) c.brake = std::clamp(0.2f - 0.3f * error, 0.0f, 0.5f);  // stopped: backwards
        else if (error > 0.5f && car.speed < -releaseBrake) c.gas = 0.4f;
    }
    return c;
}
