// framePacer: the shortest time between two frames of the endless loop while
// things move, the wait for the rest of a frame's period, and the rhythm in
// which moving frames hand their pictures over.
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
    // when interrupted() says so, asked about every millisecond or less, and
    // after a paced picture (handOver), whose wait paces its frame: the next
    // frame begins at once, so that its drawing has the whole period before
    // its own picture is due.
    void waitOutPeriod(const std::function<bool()>& interrupted) const;

    // Called with the picture drawn, before it is shown. A paced picture
    // (a moving frame's) waits until one period after the previous picture
    // was handed over, so pictures leave one period apart however long each
    // took to draw, and the motion in them is as even as the frames' world
    // times; one drawn too late goes at once. A picture goes at once too
    // without a cap or with no previous one since forgetRhythm.
    void handOver(bool paced);
    // How long the last handOver waited: not part of the frame's cost.
    clock::duration waited() const { return lastWait; }
    // When the last picture was handed over: its due time if it waited.
    clock::time_point handedOver() const { return lastHandOver; }
    // The loop slept: the next picture has no rhythm to keep.
    void forgetRhythm() { inRhythm = false; }

private:
    clock::duration framePeriod{};     // zero: no cap
    clock::time_point frameStarted;
    clock::time_point lastHandOver;
    clock::duration lastWait{};
    bool inRhythm = false;
    bool lastPaced = false;   // the last picture was handed over in rhythm's place
};

#endif
