#include "engine/render/FrameLimiter.h"

#include <chrono>
#include <thread>

FrameLimiter::FrameLimiter()
    : FrameLimiter(
          [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); },
          [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); })
{
}

FrameLimiter::FrameLimiter(Clock nowFn, Sleep sleepFn) : now(std::move(nowFn)), sleep(std::move(sleepFn)) {}

void FrameLimiter::SetTargetFrameRate(int fps) { target = fps > 0 ? fps : -1; }

// Frames are due at fixed steps from the previous due time, so oversleeping a little does not drift the
// rate; a frame that ran more than a whole period late starts a new cadence instead of rushing to catch up.
double FrameLimiter::Wait()
{
    double t = now();
    if (!started) {
        started = true;
        frameStart = lastReturn = t;
        return 0;
    }
    if (target > 0) {
        const double period = 1.0 / target;
        const double due = frameStart + period;
        if (t < due) {
            sleep(due - t);
            t = now();
        }
        frameStart = t - due > period ? t : due;
    } else {
        frameStart = t;
    }
    const double dt = t - lastReturn;
    lastReturn = t;
    return dt;
}
