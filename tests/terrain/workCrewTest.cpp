// The crew that runs a pass's batches: every job of a batch has run exactly
// once when run() returns, for empty batches and a crew of the caller alone
// too, and the threads it may use are the cores the process may run on.
#include "workCrew.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <vector>

namespace {

TEST(workCrew, runsEveryJobOnceAndEachBatchWholeBeforeTheNext)
{
    for (int threads : {1, 2, 4}) {
        workCrew crew(threads);
        std::vector<std::atomic<int>> runs(64);
        for (int batch = 0; batch < 200; batch++) {
            const int jobs = batch % 5 == 0 ? 0 : (batch * 7) % 64 + 1;
            for (auto& count : runs)
                count = 0;
            crew.run(jobs, [&](int k) { runs[std::size_t(k)]++; });
            for (int k = 0; k < 64; k++)
                ASSERT_EQ(runs[std::size_t(k)].load(), k < jobs ? 1 : 0)
                    << threads << " threads, batch " << batch << ", job " << k;
        }
    }
}

// As under taskset -c 0: the cores the thread may run on, not the machine's.
TEST(workCrew, countsOnlyTheCoresItMayRunOn)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int counted = workCrew::availableThreads();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(workCrew::availableThreads(), CPU_COUNT(&all));
}

}
