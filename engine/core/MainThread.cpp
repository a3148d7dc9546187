/*
 * Hands callables from posting threads to whichever thread calls RunPending, in posting order.
 */
#include "engine/core/MainThread.h"

#include <mutex>
#include <vector>

namespace {
std::mutex queueMutex;
std::vector<std::function<void()>> queue;
}  // namespace

void MainThread::Post(std::function<void()> fn)
{
    std::lock_guard lock(queueMutex);
    queue.push_back(std::move(fn));
}

int MainThread::RunPending()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex);
        // Taken out under the lock and run without it, so a callable may Post; that one waits for
        // the next call.
        batch.swap(queue);
    }
    for (auto& fn : batch) fn();
    return int(batch.size());
}

void MainThread::Clear()
{
    std::lock_guard lock(queueMutex);
    queue.clear();
}
