#pragma once
// Moves the camera sideways and up and down along a wave curve while the player walks. Owned by
// the FpsController, which calls DoHeadBob from its physics step.

#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "game/player/AnimationCurve.h"

class Transform;

class HeadBob {
public:
    float HorizontalBobRange = 0.33f;                                        // sideways amplitude, world units
    float VerticalBobRange = 0.33f;                                          // vertical amplitude, world units
    AnimationCurve Bobcurve{{0, 0}, {0.5f, 1}, {1, 0}, {1.5f, -1}, {2, 0}};  // one wave over two cycle units
    float VerticaltoHorizontalRatio = 1;  // rate of the vertical cycle against the sideways one

    void Setup(Transform& camera, float bobBaseInterval);
    Vec3 DoHeadBob(float speed);  // the camera's new local position; depth always 0

private:
    float m_CyclePositionX = 0;
    float m_CyclePositionY = 0;
    float m_BobBaseInterval = 0;  // cycle length divisor
    Vec3 m_OriginalCameraPosition{0};
    float m_Time = 0;  // time of the curve's last key
};

template <>
struct FieldCodec<HeadBob> {
    static bool Load(HeadBob& v, const Json& j, LoadContext* ctx, std::string& err);
};
