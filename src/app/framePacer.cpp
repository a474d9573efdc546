// framePacer: choosing the frame period and waiting it out.
#include "framePacer.h"

#include <algorithm>
#include <thread>

void framePacer::choosePeriod(int maxFps, bool swapPaced)
{
    int rate = maxFps;
    if (rate < 0)
        rate = swapPaced ? 0 : defaultFramesPerSecond;
    framePeriod = rate > 0 ? std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / rate))
                           : clock::duration::zero();
}

void framePacer::waitOutPeriod(const std::function<bool()>& interrupted) const
{
    clock::time_point due = frameStarted + framePeriod;
    while (clock::now() < due && !interrupted())
        std::this_thread::sleep_for(std::min<clock::duration>(due - clock::now(), std::chrono::milliseconds(1)));
}
