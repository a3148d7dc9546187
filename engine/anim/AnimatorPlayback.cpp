/*
 * Plays one controller by keeping parameter values, a current state and the time within its clip.
 * Update lets TryTransition change the state first, then Advance moves the clip time and reports
 * the events it passed through onEvent. State changes go through Enter, which also raises
 * generation; Advance compares that number after an event to notice that the handler moved the
 * playback elsewhere. Pose only reads the result, mixing the current state with a frozen moment of
 * the previous one while a blend lasts.
 */
#include "engine/anim/AnimatorPlayback.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace {
// One Update never fires more passes of a looping clip than this; a long hitch skips the rest.
constexpr std::int64_t kMaxPassesPerUpdate = 1000;
}

void AnimatorPlayback::SetController(std::shared_ptr<const AnimatorController> c)
{
    controller = std::move(c);
    Rebind();
}

void AnimatorPlayback::Rebind()
{
    values.clear();
    triggers.clear();
    // Clearing the state before Enter keeps it from recording a previous state, whose index could
    // belong to another controller. Without a controller the state stays -1, which the query
    // methods test for.
    state = -1;
    previousState = -1;
    if (!controller) return;
    for (const auto& p : controller->parameters) values.push_back(p.defaultValue);
    triggers.assign(controller->triggers.size(), 0);
    Enter(controller->defaultState, 0);
}

void AnimatorPlayback::SetEnabled(bool on) { enabled = on; }

bool AnimatorPlayback::IsInitialized() const { return controller && enabled; }

void AnimatorPlayback::SetInteger(const std::string& name, int value)
{
    int i = controller ? controller->ParameterIndex(name) : -1;
    if (i < 0) {
        Log::Warning("Animator: no integer parameter '" + name + "'");
        return;
    }
    values[std::size_t(i)] = value;
}

int AnimatorPlayback::GetInteger(const std::string& name) const
{
    int i = controller ? controller->ParameterIndex(name) : -1;
    return i < 0 ? 0 : values[std::size_t(i)];
}

void AnimatorPlayback::SetTrigger(const std::string& name)
{
    int i = controller ? controller->TriggerIndex(name) : -1;
    if (i < 0) {
        Log::Warning("Animator: no trigger '" + name + "'");
        return;
    }
    // A trigger is a flag and not a count: set twice before a transition uses it, it still causes
    // one.
    triggers[std::size_t(i)] = 1;
}

void AnimatorPlayback::ResetTrigger(const std::string& name)
{
    int i = controller ? controller->TriggerIndex(name) : -1;
    if (i >= 0) triggers[std::size_t(i)] = 0;
}

bool AnimatorPlayback::GetTrigger(const std::string& name) const
{
    int i = controller ? controller->TriggerIndex(name) : -1;
    return i >= 0 && triggers[std::size_t(i)];
}

void AnimatorPlayback::Play(const std::string& name)
{
    int i = controller ? controller->StateIndex(name) : -1;
    if (i < 0) {
        Log::Warning("Animator: no state '" + name + "'");
        return;
    }
    // A zero blend makes the new pose show at once. Naming the current state restarts it.
    Enter(i, 0);
}

const std::string& AnimatorPlayback::CurrentState() const
{
    static const std::string none;
    return state < 0 ? none : controller->states[std::size_t(state)].name;
}

// Needs a bound controller and a state of 0 or more; callers check the state first.
const AnimatorController::Clip& AnimatorPlayback::CurrentClip() const
{
    return controller->clips[std::size_t(controller->states[std::size_t(state)].clip)];
}

float AnimatorPlayback::StateTime() const
{
    if (state < 0) return 0;
    // With 2 completed passes of a 0.8 second clip and 0.2 seconds into the third, this gives 1.8.
    return float(double(passes) * CurrentClip().length + time);
}

float AnimatorPlayback::NormalizedTime() const
{
    if (state < 0) return 0;
    // The same moment gives 2.25. A non-looping clip keeps passes at 0 and lets time grow, so 0.75
    // seconds into a clip of 0.5 gives 1.5.
    return float(double(passes) + time / CurrentClip().length);
}

void AnimatorPlayback::Enter(int next, float blend)
{
    // The old state's time must be taken before time and passes are reset below. Only one previous
    // state is remembered, so a transition during a blend starts from the pose of the state being
    // left, not from the mixture on show.
    if (state >= 0) {
        previousState = state;
        previousSeconds = StateTime();
    }
    blendLength = blend;
    blendElapsed = 0;
    state = next;
    time = 0;
    passes = 0;
    fresh = true;
    ++generation;
}

void AnimatorPlayback::TryTransition()
{
    using Op = AnimatorController::Op;
    // The first transition that passes all tests wins, so the controller's order decides between
    // several that hold.
    for (const AnimatorController::Transition& t : controller->transitions) {
        if (t.from >= 0 && t.from != state) continue;
        bool usesTrigger = std::any_of(t.when.begin(), t.when.end(), [](auto& c) { return c.op == Op::Trigger; });
        if (t.to == state && !usesTrigger && t.exitTime < 0) continue;
        if (t.exitTime >= 0 && NormalizedTime() < t.exitTime) continue;
        bool holds = std::all_of(t.when.begin(), t.when.end(), [&](const AnimatorController::Condition& c) {
            int v = c.op == Op::Trigger ? 0 : values[std::size_t(c.index)];
            switch (c.op) {
            case Op::Equal: return v == c.value;
            case Op::NotEqual: return v != c.value;
            case Op::Less: return v < c.value;
            case Op::LessEqual: return v <= c.value;
            case Op::Greater: return v > c.value;
            case Op::GreaterEqual: return v >= c.value;
            case Op::Trigger: return triggers[std::size_t(c.index)] != 0;
            }
            return false;
        });
        if (!holds) continue;
        // Triggers are cleared only once the whole transition holds, and only those it names. One
        // whose other conditions fail leaves its trigger set for a later Update.
        for (const auto& c : t.when)
            if (c.op == Op::Trigger) triggers[std::size_t(c.index)] = 0;
        Enter(t.to, t.blend);
        return;
    }
}

void AnimatorPlayback::Update(float dt)
{
    if (!IsInitialized() || state < 0) return;
    // A negative dt counts as 0. The blend follows the animator's speed but not the state's: with
    // dt 0.1, speed 2 and state speed 0.5, the blend moves 0.2 and the clip 0.1.
    double step = double(std::max(dt, 0.0f)) * speed;
    TryTransition();
    blendElapsed += float(step);
    Advance(step * controller->states[std::size_t(state)].speed);
}

// Event times are compared against the span (start, end] of this Update, with start included on a
// state's first Update, so a time reached exactly fires now and never again in that pass.
void AnimatorPlayback::Advance(double dt)
{
    const AnimatorController::Clip& clip = CurrentClip();
    const double length = clip.length;
    const double start = time, end = time + dt;
    const bool first = fresh;
    fresh = false;
    const std::uint64_t entered = generation;
    auto due = [&](double at) { return (at > start || (first && at == start)) && at <= end; };

    if (!clip.loop) {
        // The time is stored before events fire, so a handler sees the updated time and a state it
        // enters is not overwritten afterwards.
        time = end;
        for (const auto& e : clip.events)
            if (due(e.time)) {
                Fire(e.function);
                if (generation != entered || !enabled) return;
            }
        return;
    }
    // With length 1, start 0.9 and dt 1.2, end is 2.1: two passes are completed and time becomes
    // 0.1. An event at 0.45 is checked at 0.45, 1.45 and 2.45, and only 1.45 lies in the span.
    std::int64_t crossed = std::int64_t(std::floor(end / length));
    time = end - double(crossed) * length;
    passes += crossed;
    for (std::int64_t k = 0; k <= std::min(crossed, kMaxPassesPerUpdate); ++k)
        for (const auto& e : clip.events)
            if (due(double(k) * length + e.time)) {
                Fire(e.function);
                // A handler that entered a state or disabled the animator ends the firing here,
                // because the remaining events belong to the playback it interrupted.
                if (generation != entered || !enabled) return;
            }
}

void AnimatorPlayback::Fire(const std::string& function)
{
    if (onEvent) onEvent(function);
}

CreaturePose::Pose AnimatorPlayback::Pose() const
{
    if (state < 0) return CreaturePose::Evaluate(CreaturePose::Kind::None, 0, 1);
    const auto& s = controller->states[std::size_t(state)];
    CreaturePose::Pose now = CreaturePose::Evaluate(s.pose, StateTime(), CurrentClip().length);
    // Returning once the blend has run its length also keeps a zero length out of the division
    // below. At 0.05 of a 0.2 second blend the weight is 0.25.
    if (previousState < 0 || blendElapsed >= blendLength) return now;
    const auto& p = controller->states[std::size_t(previousState)];
    const auto& clip = controller->clips[std::size_t(p.clip)];
    CreaturePose::Pose before = CreaturePose::Evaluate(p.pose, previousSeconds, clip.length);
    return CreaturePose::Blend(before, now, blendElapsed / blendLength);
}
