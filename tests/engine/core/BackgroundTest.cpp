#include "engine/core/Background.h"

#include <gtest/gtest.h>

#include <algorithm>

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
