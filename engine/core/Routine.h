#pragma once
// Timed routines: C++20 coroutines hosted by a behaviour. A routine runs synchronously up to its
// first wait when started and is resumed by the frame loop when its wait is over.
//
//   Routine SavePoint::StartSaving() {
//       startSaving = true;
//       co_await WaitSeconds(10);   // game time
//       startSaving = false;
//   }

#include <coroutine>
#include <functional>
#include <type_traits>

enum class WaitKind {
    None,         // not waiting (running or finished)
    Seconds,      // scaled game time
    RealSeconds,  // real time, ignores the time scale
    NextFrame,    // the next frame's routine phase
    FixedStep,    // the next fixed step
    EndOfFrame,   // after this frame is drawn
    Until,        // a predicate, checked once per frame
    Child,        // another routine started with co_await
};

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    std::function<bool()> predicate;
    struct RoutinePromise* child = nullptr;
};

class Routine;

struct RoutinePromise {
    WaitRequest wait;
    bool done = false;
    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept
    {
        done = true;
        return {};
    }
    void return_void() {}
    void unhandled_exception();
};

// The coroutine object a routine function returns; hand it to Behaviour::StartRoutine.
class Routine {
public:
    using promise_type = RoutinePromise;
    using Handle = std::coroutine_handle<RoutinePromise>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release();  // hands the coroutine frame over to the scheduler
    bool Valid() const { return bool(handle); }

    // co_await on a routine starts it as a child on the same host and waits for it to end.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<RoutinePromise> parent);
    void await_resume() const noexcept {}

private:
    Handle handle;
};

inline Routine RoutinePromise::get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }

// The waits a routine can make.
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};

inline WaitAwaiter WaitSeconds(double s) { return {{WaitKind::Seconds, s, {}, nullptr}}; }          // game time
inline WaitAwaiter WaitRealSeconds(double s) { return {{WaitKind::RealSeconds, s, {}, nullptr}}; }  // real time
inline WaitAwaiter NextFrame() { return {{WaitKind::NextFrame, 0, {}, nullptr}}; }
inline WaitAwaiter NextFixedStep() { return {{WaitKind::FixedStep, 0, {}, nullptr}}; }
inline WaitAwaiter EndOfFrame() { return {{WaitKind::EndOfFrame, 0, {}, nullptr}}; }

// What WaitUntil may wait on: a callable answering bool that holds nothing it would release when
// destroyed (raw pointers, Refs, numbers). GCC 12 destroys a lambda made inside a co_await
// expression twice, so a captured shared_ptr, string or std::function would be released once too
// often; such a predicate does not compile. To wait on something owned, keep it in the routine's
// own locals and wait in a NextFrame() loop, or capture a Ref to it.
template <class P>
concept WaitPredicate = std::is_invocable_r_v<bool, P&> && std::is_trivially_destructible_v<P>;

template <WaitPredicate P>
WaitAwaiter WaitUntil(P p)  // checked once per frame
{
    return {{WaitKind::Until, 0, std::function<bool()>(p), nullptr}};
}
