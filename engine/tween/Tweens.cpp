#include "engine/tween/Tweens.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ServiceState.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace {
struct State {
    // Held by pointer so that a Tween keeps its address when a vector grows or the tween moves
    // from added to live; the references that Add returns depend on this.
    std::vector<std::unique_ptr<Tween>> live;
    std::vector<std::unique_ptr<Tween>> added;  // made while stepping; join after the step
    TweenId nextId = 1;
    bool stepping = false;
    bool installed = false;
};
constexpr auto& S = ServiceState<State>;

// Visits both lists, so a tween made during the current step can already be found, counted or
// cancelled. f must not make tweens, since growing a vector would break the loop over it.
template <class F>
void ForEach(F&& f)
{
    for (auto& t : S().live) f(*t);
    for (auto& t : S().added) f(*t);
}

Vec4 FromQuat(const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); }
Quat ToQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }
}  // namespace

void Tweens::Install()
{
    if (Installed()) return;
    // Tweens made before Install are dropped here without their OnComplete. nextId is not reset,
    // so an id kept from an earlier world does not match a new tween.
    CancelAll();
    S().live.clear();
    S().added.clear();
    S().installed = true;
    Engine::AddSystem(
        EnginePhase::Update, [] { Step(Time::deltaTime, Time::unscaledDeltaTime); }, SystemOrder::Tweens);
    Engine::AddSystem(EnginePhase::Shutdown, [] {
        S().live.clear();
        S().added.clear();
        S().installed = false;
    });
}

bool Tweens::Installed() { return S().installed; }

void Tweens::Step(float scaledDt, float realDt)
{
    State& s = S();
    // While this is set, Add and the cancel calls leave the live list's layout alone, which keeps
    // the loop below valid when a callback uses them.
    s.stepping = true;
    for (auto& t : s.live)
        if (!t->Step(t->realTime ? realDt : scaledDt)) t->killed = true;
    s.stepping = false;
    std::erase_if(s.live, [](const std::unique_ptr<Tween>& t) { return t->killed; });
    // Newcomers get their first advance in the next Step. One cancelled while waiting joins too,
    // and is thrown out there.
    for (auto& t : s.added) s.live.push_back(std::move(t));
    s.added.clear();
}

Tween& Tweens::Add(GameObject* target, Tween::Kind kind, std::function<Vec4()> get,
                   std::function<void(const Vec4&)> set, const Vec4& to, float duration)
{
    if (!Installed()) Log::BeforeInstall("Tweens", "a tween started", "it never moves");
    auto t = std::make_unique<Tween>();
    // Ids start at 1, so 0 matches no tween.
    t->id = S().nextId++;
    t->target = target;
    // Tells a tween made without a target from one whose target has since been destroyed; the
    // first runs on, the second ends.
    t->hasTarget = target != nullptr;
    t->kind = kind;
    t->get = std::move(get);
    t->set = std::move(set);
    t->to = to;
    // A zero, negative or NaN duration becomes 0, which completes on the first step after the
    // delay.
    t->duration = duration > 0 ? duration : 0;
    Tween& ref = *t;
    (S().stepping ? S().added : S().live).push_back(std::move(t));
    return ref;
}

// Transform setters go through a Ref so that a tween never writes to a destroyed transform even
// within the frame it was destroyed in.
Tween& Tweens::Move(Transform& t, const Vec3& to, float duration)
{
    Ref<Transform> r(t);
    // The getter does not test r, because Step and Finish call it only after checking that the
    // target object is still there.
    return Vector(
        &t.gameObject(), [r] { return r->Position(); },
        [r](const Vec3& v) {
            if (r) r->SetPosition(v);
        },
        to, duration);
}

Tween& Tweens::MoveLocal(Transform& t, const Vec3& to, float duration)
{
    Ref<Transform> r(t);
    return Vector(
        &t.gameObject(), [r] { return r->LocalPosition(); },
        [r](const Vec3& v) {
            if (r) r->SetLocalPosition(v);
        },
        to, duration);
}

Tween& Tweens::MoveLocalAxis(Transform& t, int axis, float to, float duration)
{
    Ref<Transform> r(t);
    // Out-of-range axes are pulled in: -1 becomes x and 5 becomes z.
    axis = std::clamp(axis, 0, 2);
    return Float(
        &t.gameObject(), [r, axis] { return r->LocalPosition()[axis]; },
        [r, axis](float v) {
            if (!r) return;
            // The whole position is read again at each step and one component replaced, so tweens
            // on x and y of the same transform can run side by side.
            Vec3 p = r->LocalPosition();
            p[axis] = v;
            r->SetLocalPosition(p);
        },
        to, duration);
}

Tween& Tweens::MoveAxis(Transform& t, int axis, float to, float duration)
{
    Ref<Transform> r(t);
    axis = std::clamp(axis, 0, 2);
    return Float(
        &t.gameObject(), [r, axis] { return r->Position()[axis]; },
        [r, axis](float v) {
            if (!r) return;
            Vec3 p = r->Position();
            p[axis] = v;
            r->SetPosition(p);
        },
        to, duration);
}

Tween& Tweens::Rotate(Transform& t, const Quat& to, float duration)
{
    Ref<Transform> r(t);
    return Rotation(
        &t.gameObject(), [r] { return r->Rotation(); },
        [r](const Quat& q) {
            if (r) r->SetRotation(q);
        },
        to, duration);
}

Tween& Tweens::RotateLocal(Transform& t, const Quat& to, float duration)
{
    Ref<Transform> r(t);
    return Rotation(
        &t.gameObject(), [r] { return r->LocalRotation(); },
        [r](const Quat& q) {
            if (r) r->SetLocalRotation(q);
        },
        to, duration);
}

// The angle is what is tweened, from 0 to `degrees`, on top of the rotation at the start, so a
// full turn (whose end rotation equals its start) still turns and loops seamlessly.
Tween& Tweens::RotateBy(Transform& t, const Vec3& axis, float degrees, float duration, Space space)
{
    Ref<Transform> r(t);
    // A zero-length axis cannot be normalised, so the turn falls back to the y axis.
    Vec3 a = glm::length(axis) > 0 ? glm::normalize(axis) : Vec3(0, 1, 0);
    // Shared because the getter and the setter are separate closures: the getter stores the
    // starting rotation when the delay is over, and the setter builds on it at every step.
    auto start = std::make_shared<Quat>(QuatIdentity());
    return Float(
        &t.gameObject(),
        [r, start, space] {
            *start = space == Space::Self ? r->LocalRotation() : r->Rotation();
            return 0.0f;
        },
        [r, start, a, space](float deg) {
            if (!r) return;
            Quat turn = glm::angleAxis(glm::radians(deg), a);
            // Multiplying on the right turns about the object's own axes, on the left about the
            // world's.
            if (space == Space::Self) r->SetLocalRotation(*start * turn);
            else r->SetRotation(turn * *start);
        },
        degrees, duration);
}

Tween& Tweens::ScaleLocal(Transform& t, const Vec3& to, float duration)
{
    Ref<Transform> r(t);
    return Vector(
        &t.gameObject(), [r] { return r->LocalScale(); },
        [r](const Vec3& v) {
            if (r) r->SetLocalScale(v);
        },
        to, duration);
}

Tween& Tweens::Alpha(CanvasGroup& group, float to, float duration)
{
    Ref<CanvasGroup> g(group);
    return Float(
        &group.gameObject(), [g] { return g->alpha; },
        [g](float v) {
            if (g) g->alpha = v;
        },
        to, duration);
}

Tween& Tweens::Float(GameObject* target, std::function<float()> get, std::function<void(float)> set, float to,
                     float duration)
{
    // The float rides in x and the other components stay 0.
    return Add(
        target, Tween::Kind::Float, [get = std::move(get)] { return Vec4(get(), 0, 0, 0); },
        [set = std::move(set)](const Vec4& v) { set(v.x); }, Vec4(to, 0, 0, 0), duration);
}

Tween& Tweens::Vector(GameObject* target, std::function<Vec3()> get, std::function<void(const Vec3&)> set,
                      const Vec3& to, float duration)
{
    return Add(
        target, Tween::Kind::Vec3, [get = std::move(get)] { return Vec4(get(), 0); },
        [set = std::move(set)](const Vec4& v) { set(Vec3(v)); }, Vec4(to, 0), duration);
}

Tween& Tweens::Rotation(GameObject* target, std::function<Quat()> get, std::function<void(const Quat&)> set,
                        const Quat& to, float duration)
{
    // Kind::Quat is what makes Apply use slerp; the other kinds blend each component linearly.
    return Add(
        target, Tween::Kind::Quat, [get = std::move(get)] { return FromQuat(get()); },
        [set = std::move(set)](const Vec4& v) { set(ToQuat(v)); }, FromQuat(to), duration);
}

Tween& Tweens::Value(float from, float to, float duration, std::function<void(float)> onStep, GameObject* target)
{
    Tween& t = Add(
        target, Tween::Kind::Float, nullptr,
        [f = std::move(onStep)](const Vec4& v) {
            if (f) f(v.x);
        },
        Vec4(to, 0, 0, 0), duration);
    // There is no getter here, so From has to supply the start value.
    return t.From(from);
}

Tween& Tweens::DelayedCall(float delay, std::function<void()> fn, GameObject* target)
{
    // With no setter, Apply does nothing and only OnComplete matters. A delay of 0.5 with steps of
    // 0.2 fires on the third step, at 0.6.
    return Add(target, Tween::Kind::Float, nullptr, nullptr, Vec4(0), 0).SetDelay(delay).OnComplete(std::move(fn));
}

// Jumps a tween to its end, skipping any delay left. If the target is gone it ends silently, with
// no write and no OnComplete.
void Tweens::Finish(Tween& t)
{
    if (t.killed) return;
    t.killed = true;
    if (t.hasTarget && !t.target) return;
    // A tween still in its delay has no start value yet. A ping-pong ends on that value, and
    // RotateBy records its base rotation in this getter.
    if (!t.started && !t.fromSet && t.get) t.from = t.get();
    // A counted ping-pong ends at its start; an endless one has no last pass and goes to the far
    // end.
    t.Apply(t.loopType == LoopType::PingPong && t.loops > 0 ? 0.0f : 1.0f);
    if (t.onComplete) t.onComplete();
}

int Tweens::Cancel(GameObject* target, bool complete)
{
    if (!target) return 0;
    // Gathered first because Finish may run an OnComplete that adds tweens, which must not happen
    // inside ForEach.
    std::vector<Tween*> hit;
    ForEach([&](Tween& t) {
        if (!t.killed && t.hasTarget && t.target.Get() == target) hit.push_back(&t);
    });
    for (Tween* t : hit) {
        if (complete) Finish(*t);
        else t->killed = true;
    }
    // During a step the removal is left to Step. Outside one, added is empty, so clearing out live
    // is enough.
    if (!S().stepping) std::erase_if(S().live, [](const std::unique_ptr<Tween>& t) { return t->killed; });
    return int(hit.size());
}

bool Tweens::Cancel(TweenId id, bool complete)
{
    Tween* found = nullptr;
    ForEach([&](Tween& t) {
        if (t.id == id && !t.killed) found = &t;
    });
    if (!found) return false;
    if (complete) Finish(*found);
    else found->killed = true;
    if (!S().stepping) std::erase_if(S().live, [](const std::unique_ptr<Tween>& t) { return t->killed; });
    return true;
}

void Tweens::CancelAll()
{
    // Nothing is completed: values stay where they are and no OnComplete runs.
    ForEach([](Tween& t) { t.killed = true; });
    if (!S().stepping) S().live.clear();
}

bool Tweens::IsRunning(TweenId id)
{
    bool on = false;
    ForEach([&](Tween& t) {
        // True during the delay as well. A tween whose target was destroyed counts as over at
        // once, though it stays in the list until the next Step.
        if (t.id == id && !t.killed && !(t.hasTarget && !t.target)) on = true;
    });
    return on;
}

int Tweens::CountOf(GameObject* target)
{
    int n = 0;
    ForEach([&](Tween& t) {
        if (!t.killed && t.hasTarget && t.target.Get() == target) ++n;
    });
    return n;
}

int Tweens::Count()
{
    int n = 0;
    ForEach([&](Tween& t) {
        if (!t.killed && !(t.hasTarget && !t.target)) ++n;
    });
    return n;
}
