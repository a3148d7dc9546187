#include "game/player/TouchLook.h"

#include "engine/controls/Controls.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/saved/GameSaver.h"

#include <algorithm>
#include <cmath>

namespace {
// The clamp leaves a quaternion that stands for its rotation only once normalised; transforms
// want unit rotations.
Quat Unit(const Quat& q) { return glm::normalize(q); }
}  // namespace

void TouchLook::Init(Transform& character, Transform& camera)
{
    m_CharacterTargetRot = character.LocalRotation();
    m_CameraTargetRot = camera.LocalRotation();
    // Overwrites the field, so the camera setting applies once per Init: at 5 the designer's value
    // is used as it is, at 10 it doubles, at 1 it is a fifth.
    touchSensitivity = touchSensitivity / 5 * float(int(GameSaver::CCamera));
}

void TouchLook::LookRotation(Transform& character, Transform& camera)
{
    yRot = Controls::GetAxis("MouseX") * touchSensitivity;
    xRot = Controls::GetAxis("MouseY") * touchSensitivity;

    m_CharacterTargetRot = m_CharacterTargetRot * QuatEuler(0, yRot, 0);
    m_CameraTargetRot = m_CameraTargetRot * QuatEuler(-xRot, 0, 0);
    if (clampVerticalRotation) m_CameraTargetRot = ClampRotationAroundXAxis(m_CameraTargetRot);

    if (smooth) {
        const float f = std::clamp(smoothTime * Time::deltaTime, 0.f, 1.f);
        character.SetLocalRotation(Unit(glm::slerp(character.LocalRotation(), Unit(m_CharacterTargetRot), f)));
        camera.SetLocalRotation(Unit(glm::slerp(camera.LocalRotation(), Unit(m_CameraTargetRot), f)));
    } else {
        character.SetLocalRotation(Unit(m_CharacterTargetRot));
        camera.SetLocalRotation(Unit(m_CameraTargetRot));
    }
}

Quat TouchLook::ClampRotationAroundXAxis(Quat q) const
{
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1;
    float angleX = 114.59156f * std::atan(q.x);  // 2 * 180/pi * atan(x): the pitch in degrees
    if (angleX > MaximumX) angleX = MaximumX;
    if (angleX < MinimumX) angleX = MinimumX;
    q.x = std::tan(0.008726646f * angleX);  // tan of half the angle, in radians
    return q;
}

bool FieldCodec<TouchLook>::Load(TouchLook& v, const Json& j, LoadContext* ctx, std::string& err)
{
    static const NestedFields<TouchLook> fields = NestedFields<TouchLook>()
                                                      .Field("touchSensitivity", &TouchLook::touchSensitivity)
                                                      .Field("clampVerticalRotation", &TouchLook::clampVerticalRotation)
                                                      .Field("MinimumX", &TouchLook::MinimumX)
                                                      .Field("MaximumX", &TouchLook::MaximumX)
                                                      .Field("smooth", &TouchLook::smooth)
                                                      .Field("smoothTime", &TouchLook::smoothTime);
    return fields.Load(v, j, ctx, err);
}
