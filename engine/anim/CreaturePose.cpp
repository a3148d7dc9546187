/*
 * Turns a state and a time into a pose by formula, keeping nothing between calls. Evaluate starts
 * from the rest pose and writes just the parts the state moves. Walk, Run and Attack repeat with
 * the clip, Idle and Hit run on plain seconds, and Dead plays once and holds. Blend can then mix
 * two such results.
 */
#include "engine/anim/CreaturePose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;
// In the order of Kind: KindName indexes by enum value and KindFromName casts the index back.
constexpr const char* kKindNames[] = {"none", "idle", "walk", "run", "attack", "hit", "dead"};

Quat Pitch(float deg) { return glm::angleAxis(glm::radians(deg), Vec3(1, 0, 0)); }  // nose down for +deg
Quat Yaw(float deg) { return glm::angleAxis(glm::radians(deg), Vec3(0, 1, 0)); }
Quat Roll(float deg) { return glm::angleAxis(glm::radians(deg), Vec3(0, 0, 1)); }

// Starts and ends without speed; the clamp lets callers pass times outside their window.
float Smooth(float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

// Diagonal pairs swing together, as a trotting animal's do.
void Gait(CreaturePose::Pose& p, float phase, float swing, float bob, float nod, float tailSway)
{
    // At phase 0.25 with a swing of 25, s is 1: front left and back right reach forward at -25
    // degrees, the other two trail at +25.
    float s = std::sin(kTau * phase);
    p[CreaturePose::LegFrontLeft].rotation = Pitch(-swing * s);
    p[CreaturePose::LegBackRight].rotation = Pitch(-swing * s);
    p[CreaturePose::LegFrontRight].rotation = Pitch(swing * s);
    p[CreaturePose::LegBackLeft].rotation = Pitch(swing * s);
    // Two bobs per stride, highest with the legs upright and lowest when they are spread.
    p[CreaturePose::Body].position.y = bob * std::cos(2 * kTau * phase);
    p[CreaturePose::Head].rotation = Pitch(nod * std::sin(2 * kTau * phase));
    p[CreaturePose::Tail].rotation = Yaw(tailSway * s);
}

}  // namespace

CreaturePose::Pose CreaturePose::Evaluate(Kind kind, float t, float length)
{
    Pose p{};
    // Keeps the divisions by length finite for a zero or negative clip length.
    length = std::max(length, 0.01f);
    float phase = t / length - std::floor(t / length);
    switch (kind) {
    case Kind::None: break;
    case Kind::Idle:
        // Unequal periods in raw seconds keep the parts out of step, with no jump at a clip's end.
        p[Body].position.y = 0.01f * std::sin(kTau * t / 2.2f);
        p[Head].rotation = Pitch(3 * std::sin(kTau * t / 3.1f)) * Yaw(6 * std::sin(kTau * t / 4.7f));
        p[Tail].rotation = Yaw(10 * std::sin(kTau * t / 1.6f));
        break;
    case Kind::Walk: Gait(p, phase, 25, 0.015f, 4, 12); break;
    case Kind::Run:
        Gait(p, phase, 40, 0.04f, 7, 20);
        p[Body].rotation = Pitch(4 * std::sin(2 * kTau * phase));
        break;
    case Kind::Attack: {
        // Wind up, lunge with a bite at about 45 % of the clip, then settle back.
        float windUp = Smooth(phase / 0.35f);
        float lunge = Smooth((phase - 0.35f) / 0.12f);
        float settle = Smooth((phase - 0.55f) / 0.45f);
        // Goes from -0.08 at phase 0.35 to -0.08 + 0.23 = 0.15 at 0.47, then back to 0, so a
        // repeat starts smoothly.
        float reach = (-0.08f * windUp + 0.23f * lunge) * (1 - settle);
        p[Body].position.z = reach;
        p[Body].rotation = Pitch((-6 * windUp + 10 * lunge) * (1 - settle));
        p[Head].rotation = Pitch((-15 * windUp + 40 * lunge) * (1 - settle));
        p[LegFrontLeft].rotation = p[LegFrontRight].rotation = Pitch(-20 * lunge * (1 - settle));
        p[Tail].rotation = Pitch(-15 * windUp * (1 - settle));
        break;
    }
    case Kind::Hit: {
        // Climbs from 0 to about 0.64 near 0.05 s, then dies away.
        float jolt = (1 - std::exp(-t * 40)) * std::exp(-t * 6);
        p[Body].position.z = -0.1f * jolt;
        p[Body].rotation = Roll(8 * jolt * std::sin(t * 30));
        p[Head].rotation = Pitch(-20 * jolt);
        p[Tail].rotation = Pitch(-25 * jolt);
        break;
    }
    case Kind::Dead: {
        // Topples onto its left side over 60 % of the clip and stays there.
        float fall = Smooth(t / (0.6f * length));
        float ease = 1 - (1 - fall) * (1 - fall);
        p[Body].rotation = Roll(90 * ease);
        p[Body].position.y = -0.15f * ease;
        p[Head].rotation = Pitch(20 * ease);
        // Needs the legs consecutive in Bone, front pair first.
        for (int leg = LegFrontLeft; leg <= LegBackRight; ++leg)
            p[std::size_t(leg)].rotation = Pitch(leg < LegBackLeft ? -30 * ease : 30 * ease);
        break;
    }
    }
    return p;
}

CreaturePose::Pose CreaturePose::Blend(const Pose& from, const Pose& to, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    Pose p{};
    for (std::size_t i = 0; i < p.size(); ++i) {
        p[i].position = glm::mix(from[i].position, to[i].position, t);
        p[i].rotation = glm::slerp(from[i].rotation, to[i].rotation, t);
    }
    return p;
}

const char* CreaturePose::BoneName(int bone)
{
    constexpr const char* names[] = {"Body", "Head", "LegFL", "LegFR", "LegBL", "LegBR", "Tail"};
    return bone >= 0 && bone < BoneCount ? names[bone] : "";
}

const char* CreaturePose::KindName(Kind kind) { return kKindNames[int(kind)]; }

// Leaves *kind untouched when no name matches.
bool CreaturePose::KindFromName(const std::string& name, Kind* kind)
{
    for (int i = 0; i < int(std::size(kKindNames)); ++i)
        if (name == kKindNames[i]) {
            *kind = Kind(i);
            return true;
        }
    return false;
}
