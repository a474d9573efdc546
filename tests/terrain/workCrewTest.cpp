// The crew that runs a pass's batches: every job of a batch has run exactly
// once when run() returns, for empty batches and a crew of the caller alone
// too, and the threads it may use are the cores the process may run on.
#include "workCrew.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <thread>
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

// then(k) comes on the caller, once for each job in order, each after its
// job is done, whatever the crew's size and the batches' lengths (uneven
// jobs, some slow); mixed with run()'s batches, each batch still ends whole.
TEST(workCrew, runInOrderHandsEachJobOnInOrderOnceDone)
{
    for (int threads : {1, 2, 4}) {
        workCrew crew(threads);
        for (int batch = 0; batch < 100; batch++) {
            const int jobs = batch % 7 == 0 ? 0 : (batch * 11) % 40 + 1;
            std::vector<std::atomic<int>> runs(64);
            std::vector<int> handed;
            const std::thread::id caller = std::this_thread::get_id();
            bool onCaller = true;
            crew.runInOrder(
                jobs,
                [&](int k) {
                    if (k % 5 == 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    runs[std::size_t(k)]++;
                },
                [&](int k) {
                    onCaller = onCaller && std::this_thread::get_id() == caller;
                    EXPECT_EQ(runs[std::size_t(k)].load(), 1) << "job " << k << " done before it is handed on";
                    handed.push_back(k);
                });
            SCOPED_TRACE(::testing::Message() << threads << " threads, batch " << batch);
            EXPECT_TRUE(onCaller);
            ASSERT_EQ(int(handed.size()), jobs);
            for (int k = 0; k < jobs; k++)
                ASSERT_EQ(handed[std::size_t(k)], k);
            for (int k = 0; k < 64; k++)
                ASSERT_EQ(runs[std::size_t(k)].load(), k < jobs ? 1 : 0) << "job " << k;
            crew.run(jobs, [&](int k) { runs[std::size_t(k)]--; });
            for (int k = 0; k < jobs; k++)
                ASSERT_EQ(runs[std::size_t(k)].load(), 0) << "job " << k;
        }
    }
}

// The helpers go on with the later jobs while the caller is busy with the
// first one handed on: it waits there until the last job is done, which a
// crew that stopped meanwhile would never do.
TEST(workCrew, runInOrderGoesOnWithLaterJobsWhileTheCallerUsesEarlierOnes)
{
    workCrew crew(3);
    const int jobs = 20;
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    bool lastSeen = false;
    crew.runInOrder(
        jobs,
        [&](int) {
            std::lock_guard<std::mutex> guard(lock);
            done++;
            changed.notify_all();
        },
        [&](int k) {
            if (k != 0)
                return;
            std::unique_lock<std::mutex> guard(lock);
            lastSeen = changed.wait_for(guard, std::chrono::seconds(30), [&] { return done == jobs; });
        });
    EXPECT_TRUE(lastSeen) << done << " of " << jobs << " jobs done while the first was in use";
}

int threadsOfThisProcess()
{
    std::filesystem::directory_iterator tasks("/proc/self/task");
    return int(std::distance(tasks, std::filesystem::directory_iterator()));
}

// The viewer makes its crews at start-up, and most runs never give some of
// them a batch: those must cost no thread.
TEST(workCrew, helpersStartWithTheFirstBatch)
{
    const int before = threadsOfThisProcess();
    workCrew crew(4);
    EXPECT_EQ(threadsOfThisProcess(), before) << "a crew not used yet";
    std::atomic<int> ran{0};
    crew.run(8, [&](int) { ran++; });
    EXPECT_EQ(ran, 8);
    EXPECT_EQ(threadsOfThisProcess(), before + 3) << "the caller and three helpers";
    crew.run(8, [&](int) { ran++; });
    EXPECT_EQ(threadsOfThisProcess(), before + 3) << "started once";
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
