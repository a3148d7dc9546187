#pragma once
// A keyframe curve: cubic Hermite segments between neighbouring keys using their tangents, held at
// the first or last key's value outside the keys' time range. A curve without keys is "not set".

#include "engine/core/Registry.h"

#include <initializer_list>
#include <vector>

// One key of a curve; the tangents are slopes (value per unit of time) on each side of the key.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);  // sorted by time

    float Evaluate(float time) const;  // 0 without keys
    bool Empty() const { return keys.empty(); }
    int length() const { return int(keys.size()); }
    const Keyframe& operator[](int i) const { return keys[size_t(i)]; }
    const std::vector<Keyframe>& Keys() const { return keys; }
    void SetKeys(std::vector<Keyframe> k);  // sorted by time

private:
    std::vector<Keyframe> keys;
};

// In data a curve is an array of keys, each [time, value] or [time, value, inTangent, outTangent],
// in any order; null leaves the curve unset. An empty array is refused: a set curve has a key.
template <>
struct FieldCodec<AnimationCurve> {
    static bool Load(AnimationCurve& v, const Json& j, LoadContext*, std::string& err);
};
