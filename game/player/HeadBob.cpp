/*
 * Turns walking speed into a camera position by moving two cycle positions, sideways and vertical,
 * along one looping curve. Setup must run first: it stores the rest position, the interval and the
 * curve's end, and without an interval the cycle positions never advance.
 */
#include "game/player/HeadBob.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void HeadBob::Setup(Transform& camera, float bobBaseInterval)
{
    m_BobBaseInterval = bobBaseInterval;
    m_OriginalCameraPosition = camera.LocalPosition();
    m_Time = Bobcurve.Empty() ? 0 : Bobcurve[Bobcurve.length() - 1].time;
}

Vec3 HeadBob::DoHeadBob(float speed)
{
    // The curve is sampled before the positions advance.
    const float x = m_OriginalCameraPosition.x + Bobcurve.Evaluate(m_CyclePositionX) * HorizontalBobRange;
    const float y = m_OriginalCameraPosition.y + Bobcurve.Evaluate(m_CyclePositionY) * VerticalBobRange;

    // A step interval of 0 would make the positions infinite; the camera then just stays put.
    if (m_BobBaseInterval > 0) {
        // At speed 3.5, interval 3.2 and a 0.02 s step this is 3.5 * 0.02 / 3.2, about 0.022 cycle
        // units.
        const float advance = speed * Time::deltaTime / m_BobBaseInterval;
        m_CyclePositionX += advance;
        m_CyclePositionY += advance * VerticaltoHorizontalRatio;
    }
    // Subtracting instead of resetting to 0 keeps the overshoot, so the wave continues without a
    // jump: with the curve's end at 2, 2.01 becomes 0.01.
    if (m_CyclePositionX > m_Time) m_CyclePositionX -= m_Time;
    if (m_CyclePositionY > m_Time) m_CyclePositionY -= m_Time;
    return Vec3(x, y, 0);
}

bool FieldCodec<HeadBob>::Load(HeadBob& v, const Json& j, LoadContext* ctx, std::string& err)
{
    static const NestedFields<HeadBob> fields =
        NestedFields<HeadBob>()
            .Field("HorizontalBobRange", &HeadBob::HorizontalBobRange)
            .Field("VerticalBobRange", &HeadBob::VerticalBobRange)
            .Field("Bobcurve", &HeadBob::Bobcurve)
            .Field("VerticaltoHorizontalRatio", &HeadBob::VerticaltoHorizontalRatio);
    return fields.Load(v, j, ctx, err);
}
