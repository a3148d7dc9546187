#pragma once
// Turns the player's body left and right and the camera up and down from the look pad's axes,
// clamping the pitch and optionally easing towards the target. Owned by the FpsController.

#include "engine/core/Math.h"
#include "engine/core/Registry.h"

class Transform;

class TouchLook {
public:
    float touchSensitivity = 0.1f;  // degrees per unit of look axis; rescaled by Init
    bool clampVerticalRotation = true;
    float MinimumX = -90;  // lowest pitch, degrees
    float MaximumX = 90;   // highest pitch, degrees
    bool smooth = false;   // ease towards the targets instead of jumping to them
    float smoothTime = 5;  // easing rate, fraction of the way per second

    Quat m_CharacterTargetRot{1, 0, 0, 0};
    Quat m_CameraTargetRot{1, 0, 0, 0};
    float yRot = 0;  // last yaw increment, degrees
    float xRot = 0;  // last pitch increment, degrees

    void Init(Transform& character, Transform& camera);          // once, on the controller's first frame
    void LookRotation(Transform& character, Transform& camera);  // every frame
    Quat ClampRotationAroundXAxis(Quat q) const;                 // not rescaled to unit length
};

template <>
struct FieldCodec<TouchLook> {
    static bool Load(TouchLook& v, const Json& j, LoadContext* ctx, std::string& err);
};
