#pragma once
// A flat, open patch of ground: save points and houses stand in one, roads pass through them.

#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

struct Clearing {
    Vec2 centre{0};     // world x, z
    float radius = 20;  // flat and free of trees within this
    float blend = 30;   // then back to the natural ground over this much more
    float height = 0;   // of the flat ground

    // 1 on the flat, falling smoothly to 0 at the outer edge of the blend.
    float Weight(float x, float z) const
    {
        const float d = std::hypot(x - centre.x, z - centre.y);
        if (d <= radius) return 1;
        const float t = std::clamp((d - radius) / blend, 0.f, 1.f);
        return 1 - t * t * (3 - 2 * t);
    }
};
