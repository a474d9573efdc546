// frameLog: one line per frame drawn, for measuring the viewer from outside
// (--frame-log): when it started, in seconds on the steady clock (Linux's
// monotonic clock, as other programs read it), the milliseconds until its
// picture was handed over to be shown (a moving frame's picture waits for its
// turn: framePacer::handOver), the pixel bound it was drawn at, the triangles drawn, and 1 while the view moved
// (0 otherwise), separated by spaces; over an endless world, a sixth number:
// the tiles in view not drawn as they would be with every tile grown first.
// Each line is written out at once. Notes are lines that start with '#'.
#ifndef FRAMELOG_H
#define FRAMELOG_H

#include <cstddef>
#include <cstdio>
#include <string>

class frameLog {
public:
    struct frame {
        double start;        // seconds
        double millis;       // until the picture was handed over
        float bound;         // pixels
        std::size_t triangles;
        bool moving;
        int lateTiles = -1;   // the sixth number; none when negative
    };

    frameLog() = default;
    ~frameLog();
    frameLog(const frameLog&) = delete;
    frameLog& operator=(const frameLog&) = delete;

    // Creates or empties path; false with the reason in error when it cannot.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file != nullptr; }
    // Nothing when not open.
    void frameDrawn(const frame& f);
    // A line "# text"; nothing when not open.
    void note(const std::string& text);

private:
    std::FILE* file = nullptr;
};

#endif
