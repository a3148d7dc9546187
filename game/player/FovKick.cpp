/*
 * Checks and stores the camera for a field-of-view kick and loads the kick's settings from data.
 * Setup asks CheckStatus first and changes nothing when that fails. The camera is not among the
 * loaded fields; Setup or ChangeCamera supplies it.
 */
#include "game/player/FovKick.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"

bool FovKick::Setup(CameraComponent* camera)
{
    if (!CheckStatus(camera)) return false;
    Camera = camera;
    originalFov = camera->fieldOfView;
    return true;
}

bool FovKick::CheckStatus(CameraComponent* camera) const
{
    if (!camera) {
        Log::Error(kNoCamera);
        return false;
    }
    if (IncreaseCurve.Empty()) {
        Log::Error(kNoCurve);
        return false;
    }
    return true;
}

// Swaps the camera alone: originalFov keeps the value Setup read, and neither camera nor curve is
// checked.
void FovKick::ChangeCamera(CameraComponent* camera) { Camera = camera; }

void FieldCodec<FovKick>::Remap(FovKick& v, const RemapFn& remap)
{
    // Camera is the one member that refers to another object; the rest are plain values.
    FieldCodec<Ref<CameraComponent>>::Remap(v.Camera, remap);
}

bool FieldCodec<FovKick>::Load(FovKick& v, const Json& j, LoadContext* ctx, std::string& err)
{
    // Static, so the field table is built on the first load and reused by later ones.
    static const NestedFields<FovKick> fields = NestedFields<FovKick>()
                                                    .Field("FOVIncrease", &FovKick::FOVIncrease)
                                                    .Field("TimeToIncrease", &FovKick::TimeToIncrease)
                                                    .Field("TimeToDecrease", &FovKick::TimeToDecrease)
                                                    .Field("IncreaseCurve", &FovKick::IncreaseCurve);
    return fields.Load(v, j, ctx, err);
}
