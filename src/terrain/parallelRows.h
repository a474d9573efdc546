// parallelRows: runs a job over rows 0..count-1, on two threads where the
// work is large enough to pay for one (the caller says) and the machine has
// two cores: the first half here, the second on a helper thread. The job must
// touch nothing that another row's job writes, and must not throw.
#ifndef PARALLELROWS_H
#define PARALLELROWS_H

#include <thread>

template <class Job>
void parallelRows(int count, bool large, Job job)
{
    const bool split = large && count > 1 && std::thread::hardware_concurrency() > 1;
    const int half = split ? count / 2 : count;
    std::thread helper;
    if (half < count)
        helper = std::thread([&] {
            for (int row = half; row < count; row++)
                job(row);
        });
    for (int row = 0; row < half; row++)
        job(row);
    if (helper.joinable())
        helper.join();
}

#endif
