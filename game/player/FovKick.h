#pragma once
// The settings of a field-of-view kick for the player's camera. Setup checks that the camera and
// the kick's curve are there; nothing in the game kicks yet.

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/CameraComponent.h"
#include "game/player/AnimationCurve.h"

class FovKick {
public:
    Ref<CameraComponent> Camera;   // the camera whose field of view is changed
    float originalFov = 0;         // the camera's field of view when Setup ran, degrees
    float FOVIncrease = 3;         // increase at the full kick, degrees
    float TimeToIncrease = 1;      // seconds
    float TimeToDecrease = 1;      // seconds
    AnimationCurve IncreaseCurve;  // kick shape, 0..1 onto 0..1; must be set in data

    bool Setup(CameraComponent* camera);              // false (error logged) when something is missing
    bool CheckStatus(CameraComponent* camera) const;  // logs the error and answers false
    void ChangeCamera(CameraComponent* camera);

    static constexpr const char* kNoCamera = "FOVKick camera is null, please supply the camera to the constructor";
    static constexpr const char* kNoCurve =
        "FOVKick Increase curve is null, please define the curve for the field of view kicks";
};

template <>
struct FieldCodec<FovKick> {
    static bool Load(FovKick& v, const Json& j, LoadContext* ctx, std::string& err);
    static void Remap(FovKick& v, const RemapFn& remap);
};
