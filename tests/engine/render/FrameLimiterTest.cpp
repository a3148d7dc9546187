/*
 * Drives the frame limiter with a simulated clock, so timing is checked exactly and without real
 * waiting. Each Frame spends the work time and then calls Wait, whose sleeps push the same clock
 * forward.
 */
#include "engine/render/FrameLimiter.h"

#include <gtest/gtest.h>

namespace {

// A fake clock: frames cost `work` seconds, sleeps last as asked plus `oversleep`.
struct FakeTime {
    double now = 100;
    double work = 0;
    double oversleep = 0;
    int sleeps = 0;
    FrameLimiter limiter{[this] { return now; },
                         [this](double s) {
                             ++sleeps;
                             now += s + oversleep;
                         }};

    double Frame()
    {
        now += work;
        return limiter.Wait();
    }
};

TEST(FrameLimiter, HoldsTheTargetRate)
{
    const struct {
        int fps;
        double work;
        double expectedDt;
    } cases[] = {{30, 0, 1.0 / 30}, {60, 0.010, 1.0 / 60}, {60, 0.020, 0.020}, {-1, 0.004, 0.004}, {0, 0.004, 0.004}};
    for (const auto& c : cases) {
        FakeTime t;
        t.limiter.SetTargetFrameRate(c.fps);
        t.work = c.work;
        // The first frame only sets the starting point; the ten after it are measured.
        t.Frame();
        for (int i = 0; i < 10; ++i) EXPECT_NEAR(t.Frame(), c.expectedDt, 1e-9) << c.fps << " fps, work " << c.work;
        if (c.fps <= 0) {
            EXPECT_EQ(t.sleeps, 0);
        }
    }
}

TEST(FrameLimiter, OversleepingDoesNotDriftTheRate)
{
    FakeTime t;
    t.limiter.SetTargetFrameRate(60);
    t.oversleep = 0.001;
    t.Frame();
    const double start = t.now;
    // Adding the oversleep to every frame would give 1.06 seconds; only the last one remains.
    for (int i = 0; i < 60; ++i) t.Frame();
    EXPECT_NEAR(t.now - start, 1.0 + 0.001, 1e-6);  // the extra millisecond is taken back each frame
}

TEST(FrameLimiter, ALongFrameStartsANewCadenceInsteadOfRushing)
{
    FakeTime t;
    t.limiter.SetTargetFrameRate(60);
    t.Frame();
    t.now += 0.1;  // a hitch
    EXPECT_NEAR(t.Frame(), 0.1, 1e-9);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(t.Frame(), 1.0 / 60, 1e-9);
}

}  // namespace
