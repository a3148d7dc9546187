#pragma once
// Loading work done off the main thread: reading and parsing scenes, navigation tiles, building
// terrain meshes. Those threads run below the frame loop's priority, so that the scheduler never
// gives the main thread's core to one of them for a time slice in the middle of a frame.

#include <future>
#include <type_traits>
#include <utility>

namespace Background {

void LowerThisThread();  // as a phone's background work: polite, never starved

template <class F>
auto Run(F&& fn) -> std::future<std::invoke_result_t<std::decay_t<F>>>
{
    return std::async(std::launch::async, [fn = std::forward<F>(fn)]() mutable {
        LowerThisThread();
        return fn();
    });
}

}  // namespace Background
