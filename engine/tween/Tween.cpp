/*
 * Runs a single tween over time. The setters fill in its options, then Step adds each frame's
 * time, waits out the delay, fixes the start value, turns the time into a position within the
 * current pass, eases it and hands it to Apply, which writes through the set callback. All value
 * kinds travel as a Vec4, so only quaternions need their own blend.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <numbers>

float Evaluate(Ease ease, float t)
{
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
    // Halfway in time, InSine has covered about 0.29 of the way and InOutSine exactly 0.5.
    case Ease::InSine: return 1.0f - std::cos(t * pi * 0.5f);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1.0f) * 0.5f;
    case Ease::Linear: break;
    }
    return t;
}

Tween& Tween::SetEase(Ease e)
{
    ease = e;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type)
{
    loops = count;
    loopType = type;
    return *this;
}

Tween& Tween::SetDelay(float seconds)
{
    delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool on)
{
    realTime = on;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn)
{
    onComplete = std::move(fn);
    return *this;
}

Tween& Tween::From(float v)
{
    from = Vec4(v, 0, 0, 0);
    fromSet = true;
    return *this;
}

Tween& Tween::From(const Vec3& v)
{
    from = Vec4(v, 0);
    fromSet = true;
    return *this;
}

Tween& Tween::From(const Quat& v)
{
    from = Vec4(v.x, v.y, v.z, v.w);
    fromSet = true;
    return *this;
}

void Tween::Apply(float f)
{
    if (!set) return;
    if (kind == Kind::Quat) {
        // Vec4 holds x, y, z, w but the Quat constructor takes w first. slerp follows the shorter
        // arc, so this kind cannot make a turn of more than 180 degrees.
        Quat a(from.w, from.x, from.y, from.z), b(to.w, to.x, to.y, to.z);
        Quat q = glm::slerp(a, b, f);
        set(Vec4(q.x, q.y, q.z, q.w));
    } else {
        set(from + (to - from) * f);
    }
}

bool Tween::Step(double dt)
{
    if (killed || (hasTarget && !target)) return false;
    elapsed += dt;
    if (elapsed < delay) return true;
    if (!started) {
        started = true;
        // Read only now, so a delayed tween starts from where the value is after the wait.
        if (!fromSet && get) from = get();
    }
    const bool pingPong = loopType == LoopType::PingPong;
    const bool endless = loops <= 0;
    const double p = elapsed - delay;
    // A zero-length tween (a delayed call) ends at once even when told to loop for ever.
    const double total = double(duration) * (pingPong ? 2 : 1) * (endless ? 1 : loops);
    if (duration <= 0 || (!endless && p >= total)) {
        // A ping-pong finishes back at its start.
        Apply(pingPong ? 0.0f : 1.0f);
        // Marked before the callback, so a Cancel made inside it does not find this tween and
        // complete it twice.
        killed = true;
        if (onComplete) onComplete();
        return false;
    }
    const double pass = std::floor(p / duration);
    float local = float((p - pass * duration) / duration);
    // Odd passes run backwards: with duration 2 and p 2.5, pass is 1 and local 0.25, which becomes
    // 0.75.
    if (pingPong && std::fmod(pass, 2.0) == 1.0) local = 1.0f - local;
    Apply(Evaluate(ease, local));
    return true;
}
