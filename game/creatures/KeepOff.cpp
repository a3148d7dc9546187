/*
 * Moves a transform that is too near the player out to a circle round him, leaving its height
 * alone, then turns it to him if asked. It remembers his position between calls to work out his
 * step.
 */
#include "game/creatures/KeepOff.h"

#include "engine/core/Transform.h"

#include <cmath>

void KeepOff::Step(Transform& t, Vec3 p, bool faceHim)
{
    Vec3 at = t.Position();
    Vec2 away(at.x - p.x, at.z - p.z);
    const float d = glm::length(away);
    const Vec2 step(p.x - lastPlayer.x, p.z - lastPlayer.z);
    lastPlayer = p;
    if (distance > 0 && d < distance) {
        const Vec3 back = -t.Forward();
        away = d > 1e-4f ? away / d : glm::normalize(Vec2(back.x, back.z) + Vec2(1e-6f, 0));
        const float moved = glm::length(step);
        // When he walks towards the creature it also shifts sideways by about his step, so it
        // slides round him instead of being pushed ahead. A jump of distance or more gets the
        // plain push.
        if (moved > 1e-4f && moved < distance && glm::dot(step, away) > 0) {
            const Vec2 along = step / moved;
            Vec2 side = away - along * glm::dot(away, along);
            side = glm::length(side) > 1e-3f ? glm::normalize(side) : Vec2(-along.y, along.x);
            away = glm::normalize(away * distance + side * moved);
        }
        at.x = p.x + away.x * distance;
        at.z = p.z + away.y * distance;
        t.SetPosition(at);
    }
    if (faceHim && glm::length(away) > 1e-4f)
        t.SetRotation(QuatEuler(0, glm::degrees(std::atan2(-away.x, -away.y)), 0));
}
