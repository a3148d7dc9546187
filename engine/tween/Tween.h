#pragma once
// One running tween: a value moved from a start to an end over a duration, eased, looped, on game
// or real time, bound to a target object whose destruction ends it silently. Made through Tweens;
// the reference it hands out stays valid until the tween ends, so keep its Id() instead.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <functional>

enum class Ease { Linear, InSine, InOutSine };
enum class LoopType { Restart, PingPong };

using TweenId = uint64_t;

float Evaluate(Ease ease, float t);  // eased fraction of t in 0..1

class Tween {
public:
    // set-up, chainable; call right after making the tween
    Tween& SetEase(Ease e);
    // count cycles (a ping-pong cycle goes there and back); 0 or -1 repeats without end
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    Tween& SetIgnoreTimeScale(bool on = true);    // follow real time, not the time scale
    Tween& OnComplete(std::function<void()> fn);  // after the last cycle; never for endless loops
    Tween& From(float v);                         // start here instead of the current value
    Tween& From(const Vec3& v);
    Tween& From(const Quat& v);

    TweenId Id() const { return id; }
    GameObject* Target() const { return target.Get(); }
    bool HasStarted() const { return started; }  // the delay is over

private:
    friend class Tweens;
    enum class Kind { Float, Vec3, Quat };

    // Advances by dt; false once the tween is over (completed or its target gone).
    bool Step(double dt);
    void Apply(float fraction);

    TweenId id = 0;
    Ref<GameObject> target;
    bool hasTarget = false;
    Kind kind = Kind::Float;
    Vec4 from{0}, to{0};
    bool fromSet = false;
    std::function<Vec4()> get;  // reads the start value when the delay is over
    std::function<void(const Vec4&)> set;
    std::function<void()> onComplete;
    float duration = 0;
    float delay = 0;
    Ease ease = Ease::Linear;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool realTime = false;
    double elapsed = 0;
    bool started = false;
    bool killed = false;
};
