/*
 * Runs queued callbacks one at a time on a thread whose clock moves only through AdvanceTo. After
 * files a callback by due time, Run takes the front one once it is due, and AdvanceTo waits until
 * none is due or running. One mutex guards the queue, clock and flags.
 */
#include "engine/ads/AdWorker.h"

#include <algorithm>

AdWorker::~AdWorker() { Stop(); }

void AdWorker::Start()
{
    std::lock_guard lock(mutex);
    if (thread.joinable()) return;
    stopping = false;
    wakeUps = 0;
    thread = std::thread([this] { Run(); });
    id = thread.get_id();
}

void AdWorker::Stop()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
        queue.clear();
    }
    wake.notify_all();
    idle.notify_all();
    // Joined without the mutex, which Run needs to see the flag and leave. A callback must not
    // call Stop, as a thread cannot join itself.
    if (thread.joinable()) thread.join();
    std::lock_guard lock(mutex);
    now = 0;
    busy = false;
    woken = false;
    id = {};
}

void AdWorker::After(double seconds, std::function<void()> fn)
{
    std::unique_lock lock(mutex);
    Item item{now + std::max(0.0, seconds), nextSeq++, std::move(fn)};
    // Equal due times keep the order of asking: at 1.5, number 3 runs before number 4.
    auto at = std::upper_bound(queue.begin(), queue.end(), item, [](const Item& a, const Item& b) {
        return a.due < b.due || (a.due == b.due && a.seq < b.seq);
    });
    queue.insert(at, std::move(item));
    // A callback due later is woken for by the host's AdvanceTo; one due now (asked with no delay)
    // wakes the worker unless it is running a callback, after which it looks at the queue anyway.
    if (DueLocked() && !busy) WakeLocked(lock);
}

// The clock never goes back. Calling this from a callback would wait forever on that callback's
// own busy flag.
void AdWorker::AdvanceTo(double to)
{
    std::unique_lock lock(mutex);
    now = std::max(now, to);
    if (!thread.joinable()) return;
    if (DueLocked() && !busy) WakeLocked(lock);
    idle.wait(lock, [this] { return stopping || (!busy && !DueLocked()); });
}

void AdWorker::WakeLocked(std::unique_lock<std::mutex>&)
{
    if (woken) return;  // told already and not yet up
    woken = true;
    ++wakeUps;
    wake.notify_all();
}

std::uint64_t AdWorker::WakeUps() const
{
    std::lock_guard lock(mutex);
    return wakeUps;
}

std::thread::id AdWorker::ThreadId() const
{
    std::lock_guard lock(mutex);
    return id;
}

double AdWorker::Now() const
{
    std::lock_guard lock(mutex);
    return now;
}

void AdWorker::Run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || DueLocked(); });
        woken = false;
        if (stopping) return;
        Item item = std::move(queue.front());
        queue.erase(queue.begin());
        busy = true;
        // Unlocked while the callback runs, so it can call After itself.
        lock.unlock();
        item.fn();
        lock.lock();
        busy = false;
        idle.notify_all();
    }
}
