#pragma once
// Keeping a creature out of the player's body, where the camera is: one nearer the player's origin
// than keepOff across the ground is put back at keepOff on the line from him (one he walks into is
// shoved aside, to the side it stands on, as far as he walked, so he gets past it rather than
// pushing it ahead); the navigation carries on from there to the same destination. An attacker
// turns to face him, so a bite comes head-on.

#include "engine/core/Math.h"

class Transform;

struct KeepOff {
    float distance = 0;  // 0: no limit
    Vec3 lastPlayer{0};  // where the player stood at the last step

    // After the agents and the player have moved this frame.
    void Step(Transform& creature, Vec3 player, bool faceHim);
};
