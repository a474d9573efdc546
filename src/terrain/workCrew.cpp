// workCrew: helpers that sleep between batches and share a batch's jobs
// through one counter.
#include "workCrew.h"

#include <sched.h>

#include <system_error>

workCrew::workCrew(int threads) : wanted(threads) {}

void workCrew::startHelpers()
{
    // Each batch calls this, but only the first starts threads: wanted = 4 makes 3 helpers. A
    // failed start ends the loop and is not tried again later.
    if (started)
        return;
    started = true;
    // Out of threads the crew is smaller: the jobs' results do not depend on it.
    helpers.reserve(std::size_t(wanted > 1 ? wanted - 1 : 0));   // so that only a thread's start can fail
    try {
        for (int k = 1; k < wanted; k++)
            helpers.emplace_back([this] { helperLoop(); });
    } catch (const std::system_error&) {
    }
}

workCrew::~workCrew() { endHelpers(); }

void workCrew::endHelpers()
{
    {
        // Set under the lock so that a helper about to sleep cannot miss it between its test and
        // its wait.
        std::lock_guard<std::mutex> guard(lock);
        ending = true;
    }
    wake.notify_all();
    for (std::thread& helper : helpers)
        helper.join();
    helpers.clear();
}

void workCrew::run(int jobs, const std::function<void(int)>& job)
{
    startBatch(jobs, job);
    // The caller works too, so the batch finishes even with no helper.
    const int mine = takeJobs(job, jobs);
    std::unique_lock<std::mutex> guard(lock);
    endBatch(guard, mine);
}

void workCrew::runInOrder(int jobs, const std::function<void(int)>& job, const std::function<void(int)>& then)
{
    std::vector<char> ready(std::size_t(jobs > 0 ? jobs : 0), 0);   // under lock
    const std::function<void(int)> marked = [&](int k) {
        job(k);
        {
            // The flag is set under the lock, so the caller cannot test it, miss the notification
            // and then sleep.
            std::lock_guard<std::mutex> guard(lock);
            ready[std::size_t(k)] = 1;
        }
        jobDone.notify_all();
    };
    startBatch(jobs, marked);
    int mine = 0;
    for (int k = 0; k < jobs; k++) {
        std::unique_lock<std::mutex> guard(lock);
        while (!ready[std::size_t(k)]) {
            // Every job is taken, so job k is running on a helper or done, and waiting for it will
            // end. Otherwise the caller takes one more job, not necessarily k, and looks again.
            if (next >= jobs) {
                jobDone.wait(guard, [&] { return ready[std::size_t(k)] != 0; });
                break;
            }
            // marked() locks the same mutex, which is not recursive.
            guard.unlock();
            const int taken = next++;
            // Helpers may have taken the last job since the test above; such a number is not run
            // or counted.
            if (taken < jobs) {
                marked(taken);
                mine++;
            }
            guard.lock();
        }
        guard.unlock();
        then(k);
    }
    std::unique_lock<std::mutex> guard(lock);
    endBatch(guard, mine);
}

void workCrew::startBatch(int jobs, const std::function<void(int)>& job)
{
    startHelpers();
    std::unique_lock<std::mutex> guard(lock);
    current = &job;
    jobCount = jobs;
    done = 0;
    next = 0;
    // A new number tells helpers this batch from the one they last served, even if job has the
    // same address.
    batch++;
    guard.unlock();
    wake.notify_all();
}

// No helper may still hold this batch once it returns: its job dies with it.
void workCrew::endBatch(std::unique_lock<std::mutex>& guard, int mine)
{
    done += mine;
    // The count alone is not enough: a helper that woke late and ran nothing may still be about to
    // draw from next, and after a reset it would take a number of the following batch for the old
    // job.
    finished.wait(guard, [&] { return done == jobCount && active == 0; });
    current = nullptr;
}

void workCrew::helperLoop()
{
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [&] { return ending || (current && batch != seen); });
        if (ending)
            return;
        seen = batch;
        const std::function<void(int)>& job = *current;
        const int count = jobCount;
        // Counted before the lock is released, in the same hold that read current, so endBatch
        // cannot return in between.
        active++;
        guard.unlock();
        const int mine = takeJobs(job, count);
        guard.lock();
        active--;
        done += mine;
        if (done == jobCount && active == 0)
            finished.notify_all();
    }
}

int workCrew::takeJobs(const std::function<void(int)>& job, int count)
{
    int ran = 0;
    // The atomic step gives each index to one thread. The counter runs past count by one per
    // thread that leaves: 5 jobs on 3 threads end at 8.
    for (int k = next++; k < count; k = next++) {
        job(k);
        ran++;
    }
    return ran;
}

int workCrew::availableThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask can allow fewer processors than the machine has. If it cannot be read, the
    // core count serves, which may itself be unknown and 0.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? int(cores) : 1;
}
