#include "engine/core/Background.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

void Background::LowerThisThread()
{
#if defined(__linux__)
    // On Linux (and so on Android) a nice value belongs to the thread; 10 is a phone's background
    // priority. Failing to lower it changes nothing but the timing.
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0 && now < 10) setpriority(PRIO_PROCESS, self, 10);
#endif
}

namespace {

class Worker {
public:
    static Worker& Get()
    {
        static Worker worker;
        return worker;
    }
    static Worker& Long()
    {
        static Worker worker;
        return worker;
    }

    void Post(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

    // At exit: the job under way is finished, those still waiting are dropped (nobody is left to
    // take their results).
    ~Worker()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
            jobs.clear();
        }
        wake.notify_all();
        thread.join();
    }

private:
    Worker() : thread([this] { Loop(); }) {}

    void Loop()
    {
        Background::LowerThisThread();
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stop || !jobs.empty(); });
                if (stop) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stop = false;
    std::thread thread;  // last: it starts once the rest is made
};

}  // namespace

void Background::Post(std::function<void()> job) { Worker::Get().Post(std::move(job)); }

void Background::PostLong(std::function<void()> job) { Worker::Long().Post(std::move(job)); }
