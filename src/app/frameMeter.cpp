// frameMeter: frame rate and frame time over the last second of frames.
#include "frameMeter.h"

void frameMeter::frameDrawn(double start, double end)
{
    frames.push_back({start, end - start});
    // The frame just added starts at start itself, so the loop stops there at the latest and the
    // deque never runs empty.
    while (frames.front().start < start - window)
        frames.pop_front();
}

double frameMeter::framesPerSecond() const
{
    if (frames.size() < 2)
        return 0;
    double span = frames.back().start - frames.front().start;
    // Intervals are counted, not frames: starts at 0, 0.5 and 1 s give 2.
    return span > 0 ? double(frames.size() - 1) / span : 0;
}

double frameMeter::millisPerFrame() const
{
    if (frames.empty())
        return 0;
    double total = 0;
    for (const frame& f : frames)
        total += f.took;
    return 1000 * total / double(frames.size());
}
