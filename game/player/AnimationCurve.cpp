/*
 * Keeps keys sorted by time and evaluates between them by finding the two neighbours of a time and
 * blending their values and tangents. SetKeys does the sorting for curves built in code and loaded
 * from data alike, and the binary search in Evaluate depends on it. Load gathers the whole key
 * list first, so a refused curve leaves the old one untouched.
 */
#include "game/player/AnimationCurve.h"
#include "engine/core/FieldCodecs.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> k) { SetKeys(std::vector<Keyframe>(k)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> k)
{
    // Stable, so keys with equal times keep their given order.
    std::stable_sort(k.begin(), k.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys = std::move(k);
}

float AnimationCurve::Evaluate(float time) const
{
    if (keys.empty()) return 0;
    // Written so that NaN lands on the first key rather than reading past either end.
    if (!(time > keys.front().time)) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The two returns above guarantee a key on each side of time, so next is neither the first key
    // nor the end.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes, so span scales them to the segment. Between keys (0, 0) and (2, 4) with
    // flat tangents, time 1 gives s = 0.5, h01 = 0.5 and the result 2.
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

bool FieldCodec<AnimationCurve>::Load(AnimationCurve& v, const Json& j, LoadContext*, std::string& err)
{
    if (j.is_null()) {
        v = AnimationCurve();
        return true;
    }
    if (!j.is_array()) return codec::Fail(err, "expected an array of keys [time, value(, inTangent, outTangent)]");
    if (j.empty()) return codec::Fail(err, "a curve needs at least one key (use null for no curve)");
    std::vector<Keyframe> keys;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& k = j[i];
        const std::string at = "[" + std::to_string(i) + "]: ";
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            return codec::Fail(err, at + "expected [time, value] or [time, value, inTangent, outTangent]");
        // A key of two numbers keeps zero tangents and is flat on both sides.
        float n[4] = {0, 0, 0, 0};
        for (size_t c = 0; c < k.size(); ++c) {
            if (!k[c].is_number()) return codec::Fail(err, at + "expected numbers");
            n[c] = k[c].get<float>();
            // A NaN time would break the ordering the sort needs.
            if (!std::isfinite(n[c])) return codec::Fail(err, at + "expected finite numbers");
        }
        keys.push_back({n[0], n[1], n[2], n[3]});
    }
    v.SetKeys(std::move(keys));
    return true;
}
