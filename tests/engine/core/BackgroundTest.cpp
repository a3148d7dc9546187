#include "engine/core/Background.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
int NiceOfThisThread() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }
}  // namespace

TEST(Background, RunsTheWorkBelowTheCallersPriorityAndHandsBackItsResult)
{
    const int mine = NiceOfThisThread();
    auto work = Background::Run([] { return NiceOfThisThread(); });
    EXPECT_EQ(work.get(), std::max(mine, 10));  // never raised, even when the caller runs lower
    EXPECT_EQ(NiceOfThisThread(), mine);        // the caller is left as it was
}

// A long job runs on a worker of its own: loading work posted while it runs is not held up by it.
TEST(Background, ALongJobDoesNotHoldUpTheLoadingBehindIt)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto longJob = Background::RunLong([released] {
        released.wait();
        return NiceOfThisThread();
    });
    auto loading = Background::Run([] { return 7; });
    EXPECT_EQ(loading.get(), 7) << "done while the long job still waits";
    release.set_value();
    EXPECT_GE(longJob.get(), 10) << "as low as the loading worker";
}
