#include "engine/core/Background.h"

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
