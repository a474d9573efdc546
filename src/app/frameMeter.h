// frameMeter: the frame rate and the time a frame takes, for the on-screen
// figures, from when each frame started and finished; no clock of its own.
#ifndef FRAMEMETER_H
#define FRAMEMETER_H

#include <deque>

class frameMeter {
public:
    static constexpr double window = 1.0;   // seconds of frames the figures cover

    // A frame that started at start and was finished at end, seconds on one
    // steady clock, in the order they were drawn.
    void frameDrawn(double start, double end);
    // Frames a second over the frames started within the window before the
    // latest; 0 until two frames are known.
    double framesPerSecond() const;
    // Mean milliseconds from start to end of the same frames; 0 with none.
    double millisPerFrame() const;

private:
    struct frame {
        double start, took;
    };
    std::deque<frame> frames;
};

#endif
