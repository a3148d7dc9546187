#pragma once
// Loading work done off the main thread: reading and parsing scenes, navigation tiles, building
// terrain meshes. One worker does it all, in the order asked (a loading world asks for hundreds of
// small jobs at once, and a thread each would take longer to start than the jobs take to do). It
// runs below the frame loop's priority, so that the scheduler never gives the main thread's core
// to it for a time slice in the middle of a frame. A job whose future is dropped still runs, on its
// own copies, and its result is thrown away; a future's owner that must outlive its job waits for it.

#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace Background {

void LowerThisThread();                // as a phone's background work: polite, never starved
void Post(std::function<void()> job);  // on the worker, after the jobs posted before it
// On a second worker, the same in every way, for long jobs (composing a music track takes a tenth of
// a second or more) that would hold up the loading work queued behind them.
void PostLong(std::function<void()> job);

// fn's result, as a future, from the worker post hands the job to.
template <class F>
auto RunOn(void (*post)(std::function<void()>), F&& fn) -> std::future<std::invoke_result_t<std::decay_t<F>>>
{
    using Result = std::invoke_result_t<std::decay_t<F>>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(fn));
    auto result = task->get_future();
    post([task] { (*task)(); });
    return result;
}

template <class F>
auto Run(F&& fn)  // on the loading worker
{
    return RunOn(&Post, std::forward<F>(fn));
}

template <class F>
auto RunLong(F&& fn)  // on the long-job worker
{
    return RunOn(&PostLong, std::forward<F>(fn));
}

}  // namespace Background
