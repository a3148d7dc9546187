#include "game/flow/MenuCameraDrift.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/data/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSamplesPerSegment = 64;  // of the curve, before it is spaced evenly
constexpr float kSpacing = 1;           // metres between traced points
constexpr float kReach = 6;             // metres either side over which the heights are smoothed

// A closed uniform Catmull-Rom curve through the points: segment i runs from points[i] to points[i + 1].
Vec3 Curve(const std::vector<Vec3>& points, int segment, float u)
{
    const int n = int(points.size());
    auto at = [&](int i) { return points[size_t(((i % n) + n) % n)]; };
    const Vec3 p0 = at(segment - 1), p1 = at(segment), p2 = at(segment + 1), p3 = at(segment + 2);
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * (2.f * p1 + (p2 - p0) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                   (3.f * p1 - p0 - 3.f * p2 + p3) * u3);
}

// Each height replaced by the mean (or the highest) of those within `reach` places either side, round the loop.
std::vector<float> AcrossLoop(const std::vector<float>& h, int reach, bool highest)
{
    const int n = int(h.size());
    std::vector<float> out(h.size());
    for (int i = 0; i < n; ++i) {
        float sum = 0, top = -1e30f;
        for (int k = -reach; k <= reach; ++k) {
            const float v = h[size_t(((i + k) % n + n) % n)];
            sum += v;
            top = std::max(top, v);
        }
        out[size_t(i)] = highest ? top : sum / float(2 * reach + 1);
    }
    return out;
}

}  // namespace

void MenuCameraDrift::Describe(TypeInfo<MenuCameraDrift>& t)
{
    t.Field("path", &MenuCameraDrift::path).Field("height", &MenuCameraDrift::height);
    t.Field("period", &MenuCameraDrift::period).Field("lookAhead", &MenuCameraDrift::lookAhead);
    t.Field("lookDrop", &MenuCameraDrift::lookDrop);
}

void MenuCameraDrift::Trace()
{
    traced.clear();
    if (path.size() < 2) {
        traced = path;
        return;
    }
    std::vector<Vec3> dense;
    for (int s = 0; s < int(path.size()); ++s)
        for (int k = 0; k < kSamplesPerSegment; ++k) dense.push_back(Curve(path, s, float(k) / kSamplesPerSegment));
    dense.push_back(dense.front());
    float length = 0;
    for (size_t i = 0; i + 1 < dense.size(); ++i) length += glm::length(dense[i + 1] - dense[i]);
    if (!(length > kSpacing) || !std::isfinite(length)) {  // all the points in one place, or out of reach
        traced = {path.front()};
        step = kSpacing;
        return;
    }
    const int count = std::max(1, int(std::lround(length / kSpacing)));
    step = length / float(count);
    // Walks the dense curve, taking a point every `step` metres of it.
    size_t i = 0;
    float passed = 0;  // length of the dense curve before dense[i]
    for (int j = 0; j < count; ++j) {
        const float want = float(j) * step;
        while (i + 2 < dense.size() && passed + glm::length(dense[i + 1] - dense[i]) < want)
            passed += glm::length(dense[i + 1] - dense[i]), ++i;
        const float piece = glm::length(dense[i + 1] - dense[i]);
        traced.push_back(
            glm::mix(dense[i], dense[i + 1], piece > 0 ? std::clamp((want - passed) / piece, 0.f, 1.f) : 0.f));
    }
}

// The highest ground within twice kReach, then averaged twice over kReach: every average then takes
// in only heights at least the ground's under the point itself, so the way never dips into a
// rise, and it swells smoothly over one instead of following every bump.
void MenuCameraDrift::FollowGround(const TerrainData& ground)
{
    if (traced.empty()) Trace();
    if (traced.empty()) return;
    std::vector<float> h;
    for (const Vec3& p : traced) h.push_back(ground.HeightAt(p.x, p.z));
    const int reach = std::max(1, int(std::lround(kReach / step)));
    h = AcrossLoop(AcrossLoop(AcrossLoop(h, 2 * reach, true), reach, false), reach, false);
    for (size_t i = 0; i < traced.size(); ++i) traced[i].y = h[i];
}

Vec3 MenuCameraDrift::Along(double distance) const
{
    if (traced.empty()) return transform().Position() - Vec3(0, height, 0);
    const double length = double(step) * double(traced.size());
    double d = std::fmod(distance, length);
    if (d < 0) d += length;
    const double at = d / double(step);
    const size_t j = std::min(size_t(at), traced.size() - 1);
    return glm::mix(traced[j], traced[(j + 1) % traced.size()], float(at - double(j)));
}

Vec3 MenuCameraDrift::PositionAt(double time) const
{
    const double length = double(step) * double(traced.size());
    return Along(period > 0 ? time / double(period) * length : 0) + Vec3(0, height, 0);
}

Quat MenuCameraDrift::RotationAt(double time) const
{
    const Vec3 from = PositionAt(time);
    Vec3 dir = PositionAt(time + double(lookAhead)) - Vec3(0, lookDrop, 0) - from;
    if (glm::length(Vec2(dir.x, dir.z)) < 1e-4f) return transform().Rotation();
    return glm::quatLookAtLH(glm::normalize(dir), Vec3(0, 1, 0));
}

void MenuCameraDrift::Start()
{
    Trace();
    transform().SetPositionAndRotation(PositionAt(t), RotationAt(t));
}

void MenuCameraDrift::Update()
{
    t += double(Time::deltaTime);
    if (period > 0) t = std::fmod(t, double(period));
    transform().SetPositionAndRotation(PositionAt(t), RotationAt(t));
}
