// A network's thread: callbacks run on it, in due order, once the host's clock has passed them.
#include "engine/ads/AdWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

TEST(AdWorker, RunsCallbacksOnItsOwnThreadInDueOrderOnceTheClockPassesThem)
{
    AdWorker worker;
    worker.Start();
    std::mutex m;
    std::vector<int> ran;
    std::atomic<bool> offThread{true};
    auto note = [&](int n) {
        return [&, n] {
            if (std::this_thread::get_id() != worker.ThreadId()) offThread = false;
            std::lock_guard lock(m);
            ran.push_back(n);
        };
    };
    worker.After(0.5, note(2));
    worker.After(0.2, note(1));
    worker.After(0.5, note(3));                              // same time: in the order asked
    worker.After(1.0, [&] { worker.After(0.0, note(5)); });  // asked from the worker: due at once
    worker.AdvanceTo(0.1);
    EXPECT_TRUE(ran.empty());
    worker.AdvanceTo(0.5);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    worker.AdvanceTo(1.0);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 5}));
    EXPECT_TRUE(offThread);
    EXPECT_NE(worker.ThreadId(), std::this_thread::get_id());
}

TEST(AdWorker, StopDropsWhatIsQueuedAndAStartedWorkerBeginsAtZero)
{
    AdWorker worker;
    worker.Start();
    int ran = 0;
    worker.AdvanceTo(5);
    worker.After(1, [&] { ++ran; });
    worker.Stop();
    EXPECT_EQ(worker.Now(), 0);
    worker.Start();
    worker.AdvanceTo(10);
    EXPECT_EQ(ran, 0);
    worker.After(1, [&] { ++ran; });
    worker.AdvanceTo(11);
    EXPECT_EQ(ran, 1);
}

// The host moves the clock every frame; the worker is woken only on the frames where a callback
// falls due, not on every one.
TEST(AdWorker, IsWokenOnlyWhenACallbackFallsDue)
{
    AdWorker worker;
    worker.Start();
    int ran = 0;
    worker.After(10, [&] { ++ran; });
    for (int frame = 1; frame <= 300; ++frame) worker.AdvanceTo(frame * 0.02);  // six seconds
    EXPECT_EQ(worker.WakeUps(), 0u);
    EXPECT_EQ(ran, 0);
    for (int frame = 301; frame <= 600; ++frame) worker.AdvanceTo(frame * 0.02);  // past ten seconds
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(worker.WakeUps(), 1u);
    worker.After(0, [&] { ++ran; });  // due at once: woken without waiting for the host
    worker.AdvanceTo(12.02);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(worker.WakeUps(), 2u);
}
