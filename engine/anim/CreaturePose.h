#pragma once
// Procedural poses for the four-legged creatures: how a few named parts of the model sit at a
// moment of a state, so they visibly breathe, walk, bite, flinch and fall without keyframes.

#include "engine/core/Math.h"

#include <array>
#include <string>

// A pose holds, per part, an offset from the part's rest place and a rotation after its rest
// rotation, both in the model's own frame: +Y up, +Z the creature's front, +X its left. The render
// glue finds the model's children by BoneName and applies the offsets on top of their rest poses.
// Legs and the head turn about their joint at the part's origin.
class CreaturePose {
public:
    enum class Kind { None, Idle, Walk, Run, Attack, Hit, Dead };
    enum Bone { Body, Head, LegFrontLeft, LegFrontRight, LegBackLeft, LegBackRight, Tail, BoneCount };

    struct BonePose {
        Vec3 position{0};
        Quat rotation = QuatIdentity();
    };
    using Pose = std::array<BonePose, BoneCount>;

    // seconds since the state began; clipLength sets the cycle (a stride, a bite, a fall)
    static Pose Evaluate(Kind kind, float seconds, float clipLength);
    static Pose Blend(const Pose& from, const Pose& to, float t);  // t 0 = from, 1 = to

    static const char* BoneName(int bone);   // "Body", "Head", "LegFL", "LegFR", "LegBL", "LegBR", "Tail"
    static const char* KindName(Kind kind);  // "none", "idle", "walk", "run", "attack", "hit", "dead"
    static bool KindFromName(const std::string& name, Kind* kind);  // false for an unknown name
};
