/*
 * Runs the dip as a coroutine that ramps m_Offset linearly to BobAmount and back. A BobDuration of
 * 0 skips both loops, so nothing is divided by it.
 */
#include "game/player/JumpBob.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"

#include <algorithm>

Routine JumpBob::DoBobCycle()
{
    float t = 0;
    while (t < BobDuration) {
        m_Offset = BobAmount * std::clamp(t / BobDuration, 0.f, 1.f);
        t += Time::deltaTime;
        co_await NextFixedStep();
    }
    t = 0;
    while (t < BobDuration) {
        m_Offset = BobAmount + (0 - BobAmount) * std::clamp(t / BobDuration, 0.f, 1.f);
        t += Time::deltaTime;
        co_await NextFixedStep();
    }
    // The last pass stops short of the full way back, so the remainder is cleared here.
    m_Offset = 0;
}

bool FieldCodec<JumpBob>::Load(JumpBob& v, const Json& j, LoadContext* ctx, std::string& err)
{
    static const NestedFields<JumpBob> fields =
        NestedFields<JumpBob>().Field("BobDuration", &JumpBob::BobDuration).Field("BobAmount", &JumpBob::BobAmount);
    return fields.Load(v, j, ctx, err);
}
