/*
 * Runs queued callbacks one at a time, in due order, on a clock that moves only when the host
 * advances it. The host then blocks until the due ones have run, so a callback that waited for the
 * host's thread would hang both.
 */
#include "engine/ads/AdWorker.h"

#include <algorithm>

AdWorker::~AdWorker() { Stop(); }

void AdWorker::Start()
{
    std::lock_guard lock(mutex);
    if (thread.joinable()) return;
    stopping = false;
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
    // Joined without the lock, which Run needs to see the stop flag and leave.
    if (thread.joinable()) thread.join();
    std::lock_guard lock(mutex);
    now = 0;
    busy = false;
    id = {};
}

void AdWorker::After(double seconds, std::function<void()> fn)
{
    {
        std::lock_guard lock(mutex);
        Item item{now + std::max(0.0, seconds), nextSeq++, std::move(fn)};
        // Callbacks due at the same moment keep the order they were asked in.
        auto at = std::upper_bound(queue.begin(), queue.end(), item, [](const Item& a, const Item& b) {
            return a.due < b.due || (a.due == b.due && a.seq < b.seq);
        });
        queue.insert(at, std::move(item));
    }
    wake.notify_all();
}

void AdWorker::AdvanceTo(double to)
{
    std::unique_lock lock(mutex);
    now = std::max(now, to);
    if (!thread.joinable()) return;
    wake.notify_all();
    idle.wait(lock, [this] { return stopping || (!busy && !DueLocked()); });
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
        if (stopping) return;
        Item item = std::move(queue.front());
        queue.erase(queue.begin());
        busy = true;
        // Unlocked while the callback runs, so it may queue more; busy keeps the host waiting
        // meanwhile.
        lock.unlock();
        item.fn();
        lock.lock();
        busy = false;
        idle.notify_all();
    }
}
