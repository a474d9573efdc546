// framePacer: choosing the frame period, waiting it out, and handing pictures over in step.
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
    if (lastPaced)
        return;
    clock::time_point due = frameStarted + framePeriod;
    while (clock::now() < due && !interrupted())
        std::this_thread::sleep_for(std::min<clock::duration>(due - clock::now(), std::chrono::milliseconds(1)));
}

void framePacer::handOver(bool paced)
{
    clock::time_point now = clock::now();
    const clock::time_point due = lastHandOver + framePeriod;
    lastWait = clock::duration::zero();
    lastPaced = paced && framePeriod > clock::duration::zero();
    if (paced && inRhythm && framePeriod > clock::duration::zero() && now < due) {
        std::this_thread::sleep_until(due);
        lastWait = clock::now() - now;
        // The due time, not the wake-up, so that late wake-ups do not add up.
        now = due;
    }
    lastHandOver = now;
    inRhythm = true;
}
