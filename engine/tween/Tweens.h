#pragma once
// The tween service: makes tweens of transforms, group alpha and plain values, advances them once
// per frame after the Update hooks, and cancels them by target. Install() after Engine::Init().

#include "engine/tween/Tween.h"

#include <functional>
#include <memory>
#include <vector>

class CanvasGroup;

enum class Space { Self, World };

class Tweens {
public:
    static void Install();                           // adds the per-frame step to the engine; again: nothing
    static bool Installed();                         // since Install, until Engine::Shutdown
    static void Step(float scaledDt, float realDt);  // what the per-frame step runs

    // transforms (the target is the transform's object)
    static Tween& Move(Transform& t, const Vec3& to, float duration);               // world position
    static Tween& MoveLocal(Transform& t, const Vec3& to, float duration);          // local position
    static Tween& MoveLocalAxis(Transform& t, int axis, float to, float duration);  // one local axis: 0 x, 1 y, 2 z
    static Tween& MoveAxis(Transform& t, int axis, float to, float duration);       // one world axis
    static Tween& Rotate(Transform& t, const Quat& to, float duration);             // world rotation
    static Tween& RotateLocal(Transform& t, const Quat& to, float duration);        // local rotation
    // turns by `degrees` about an axis of the object's own frame (Self) or of the world through it
    static Tween& RotateBy(Transform& t, const Vec3& axis, float degrees, float duration, Space space = Space::Self);
    static Tween& ScaleLocal(Transform& t, const Vec3& to, float duration);

    // user interface
    static Tween& Alpha(CanvasGroup& group, float to, float duration);

    // any value: a float, a Vec3 or a Quat read by get and written by set at each step
    static Tween& Float(GameObject* target, std::function<float()> get, std::function<void(float)> set, float to,
                        float duration);
    static Tween& Vector(GameObject* target, std::function<Vec3()> get, std::function<void(const Vec3&)> set,
                         const Vec3& to, float duration);
    static Tween& Rotation(GameObject* target, std::function<Quat()> get, std::function<void(const Quat&)> set,
                           const Quat& to, float duration);
    // from -> to, onStep called with each step's value; target may be nullptr (lives until done)
    static Tween& Value(float from, float to, float duration, std::function<void(float)> onStep,
                        GameObject* target = nullptr);
    // fn once after delay seconds (game time unless SetIgnoreTimeScale); a 0-length tween
    static Tween& DelayedCall(float delay, std::function<void()> fn, GameObject* target = nullptr);

    // control
    static int Cancel(GameObject* target, bool complete = false);  // every tween of target; how many
    static bool Cancel(TweenId id, bool complete = false);         // complete: jump to the end, run OnComplete
    static void CancelAll();
    static bool IsRunning(TweenId id);
    static int CountOf(GameObject* target);
    static int Count();  // tweens alive

private:
    static Tween& Add(GameObject* target, Tween::Kind kind, std::function<Vec4()> get,
                      std::function<void(const Vec4&)> set, const Vec4& to, float duration);
    static void Finish(Tween& t);
};
