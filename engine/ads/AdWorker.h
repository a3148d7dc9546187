#pragma once
// A network's own thread. It runs the network's callbacks when they fall due on a clock that its
// host moves forward (the engine's real time, one step per frame), so delays follow the frame time
// and a run with a fixed frame time delivers every callback on the same frame each time.
// The worker sleeps until its earliest callback falls due: only the host moves the clock, so the host
// wakes it, and only when the clock passes that deadline (or a callback is asked for that is due
// already). A frame with nothing due costs no wake-up.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class AdWorker {
public:
    AdWorker() = default;
    ~AdWorker();
    AdWorker(const AdWorker&) = delete;
    AdWorker& operator=(const AdWorker&) = delete;

    void Start();  // the thread; again: nothing
    void Stop();   // drops what is queued and joins the thread
    // Any thread: fn runs on the worker once the clock has moved seconds past where it is now.
    void After(double seconds, std::function<void()> fn);
    // The host's thread: moves the clock to now and returns once every callback due by then has run.
    void AdvanceTo(double now);
    double Now() const;
    std::thread::id ThreadId() const;  // the thread callbacks run on; none before Start
    std::uint64_t WakeUps() const;     // times the worker was woken since Start (for tests)

private:
    struct Item {
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };
    void Run();
    void WakeLocked(std::unique_lock<std::mutex>& lock);  // the caller holds the lock
    bool DueLocked() const { return !queue.empty() && queue.front().due <= now; }

    mutable std::mutex mutex;
    std::condition_variable wake, idle;
    std::vector<Item> queue;  // by due time, then by order of asking
    uint64_t nextSeq = 0;
    double now = 0;
    std::uint64_t wakeUps = 0;
    bool busy = false, stopping = false, woken = false;
    std::thread::id id;
    std::thread thread;
};
