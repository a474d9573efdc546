// backgroundPriority: a thread that runs in the background is nicer than the
// rest of the process, and so is every thread it starts; the caller of the
// process's other threads keeps its own.
#include "backgroundPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {
int threadNiceness() { return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))); }

TEST(backgroundPriority, theThreadAndThoseItStartsGiveWayAndNoOtherDoes)
{
    const int own = threadNiceness();
    const int expected = std::min(own + backgroundNiceness, 19);   // the system's nicest
    int background = 0, started = 0, sibling = 0;
    std::thread worker([&] {
        runInBackground();
        background = threadNiceness();
        std::thread helper([&] { started = threadNiceness(); });
        helper.join();
    });
    worker.join();
    std::thread other([&] { sibling = threadNiceness(); });
    other.join();
    EXPECT_EQ(background, expected);
    EXPECT_EQ(started, expected);
    EXPECT_EQ(sibling, own);
    EXPECT_EQ(threadNiceness(), own);
}
}
