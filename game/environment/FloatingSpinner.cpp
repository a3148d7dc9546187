/*
 * Two endless tweens started on the first frame do all the work; the bob's lowest point is the
 * height at that moment.
 */
#include "game/environment/FloatingSpinner.h"

#include "engine/tween/Tweens.h"

void FloatingSpinner::Start()
{
    go = &gameObject();
    Transform& t = go->transform();
    Tweens::MoveAxis(t, 1, t.Position().y + 1, 1).SetEase(Ease::InOutSine).SetLoops(0, LoopType::PingPong);
    Tweens::RotateBy(t, Vec3(0, 1, 0), 360, 2, Space::World).SetEase(Ease::Linear).SetLoops(0);
}
