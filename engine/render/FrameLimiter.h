#pragma once
// Paces the frame loop to a target frame rate by sleeping out the rest of each frame.

#include <functional>

class FrameLimiter {
public:
    using Clock = std::function<double()>;      // seconds, steadily increasing
    using Sleep = std::function<void(double)>;  // sleeps about that many seconds

    FrameLimiter();                        // the real steady clock and sleep
    FrameLimiter(Clock now, Sleep sleep);  // tests pass a fake clock

    void SetTargetFrameRate(int fps);  // -1 (or 0) is unlimited
    int TargetFrameRate() const { return target; }
    double Wait();  // once per frame; returns seconds since the last Wait

private:
    Clock now;
    Sleep sleep;
    int target = -1;
    bool started = false;
    double frameStart = 0;  // when the current frame was due to begin
    double lastReturn = 0;
};
