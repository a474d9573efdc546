// framePacer: the shortest time between two frames of the endless loop while
// things move, and the wait for the rest of a frame's period.
#ifndef FRAMEPACER_H
#define FRAMEPACER_H

#include <chrono>
#include <functional>

class framePacer {
public:
    using clock = std::chrono::steady_clock;

    // The frame rate while things move when the driver offers no swap control.
    static constexpr int defaultFramesPerSecond = 60;

    // maxFps as --max-fps gives it: negative when not given, 0 for no cap.
    // Not given, swap control paces the frames when the driver has it
    // (swapPaced), and defaultFramesPerSecond does otherwise.
    void choosePeriod(int maxFps, bool swapPaced);
    clock::duration period() const { return framePeriod; }

    void frameBegins() { frameStarted = clock::now(); }
    // Sleeps out the rest of the period begun by frameBegins; returns at once
    // when interrupted() says so, asked about every millisecond or less.
    void waitOutPeriod(const std::function<bool()>& interrupted) const;

private:
    clock::duration framePeriod{};     // zero: no cap
    clock::time_point frameStarted;
};

#endif
