// workCrew: a few threads kept for a run of batches, each batch a number of
// independent jobs that the caller and the crew's helpers share out; run()
// returns when every job of its batch is done, so batches follow one another
// in the caller's order. Which thread runs which job depends on timing, so a
// job must touch nothing that another job of the same batch touches, and must
// not throw.
#ifndef WORKCREW_H
#define WORKCREW_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class workCrew {
public:
    // threads counts the caller (at least 1: no helper). The helpers start
    // with the first batch, so a crew never used costs no thread. When the
    // system gives no more threads the crew has the helpers it got, maybe none.
    explicit workCrew(int threads);
    ~workCrew();
    workCrew(const workCrew&) = delete;
    workCrew& operator=(const workCrew&) = delete;

    // Runs job(0) .. job(jobs - 1), on the caller and the helpers.
    void run(int jobs, const std::function<void(int)>& job);
    // The same, and then(k) on the caller for k = 0 .. jobs - 1 in order,
    // each as soon as job k is done: the helpers go on with the jobs after
    // it meanwhile, and the caller runs jobs too while the one it waits for
    // is not taken yet or it has nothing to wait for. then must not throw.
    void runInOrder(int jobs, const std::function<void(int)>& job, const std::function<void(int)>& then);

    // The threads this process may run on (its CPU affinity), at least 1.
    static int availableThreads();

private:
    int wanted;                 // threads, the caller counted
    bool started = false;       // the helpers were started (by the caller's thread)
    std::vector<std::thread> helpers;
    std::mutex lock;
    std::condition_variable wake, finished, jobDone;
    // Under lock: the batch under way (current is null between batches).
    const std::function<void(int)>* current = nullptr;
    int jobCount = 0;
    int done = 0;
    int active = 0;          // helpers working on the batch
    std::uint64_t batch = 0;
    bool ending = false;
    std::atomic<int> next{0};   // the next job to take

    void startHelpers();
    void helperLoop();
    void startBatch(int jobs, const std::function<void(int)>& job);
    void endBatch(std::unique_lock<std::mutex>& guard, int mine);
    void endHelpers();
    // Takes and runs jobs until none is left; returns how many it ran.
    int takeJobs(const std::function<void(int)>& job, int count);
};

#endif
