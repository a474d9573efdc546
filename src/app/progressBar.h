// progressBar: the one line a run with no window rewrites on standard error
// while long work runs (when that is a terminal): growing a large landscape
// or reading a large heightmap, then erosion passes; and its text made from
// plain values so that it is checked without a terminal.
#ifndef PROGRESSBAR_H
#define PROGRESSBAR_H

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "erosionProgress.h"
#include "stepProgress.h"

// "Growing depth 10 [######..............]  31 %": what runs, a bar of width
// cells and its share (0..1).
std::string progressBarText(const std::string& what, double share, int width = 30);
// "Eroding 3/20 [#####...............]  21 %": the pass under way of the run
// (the last once all are done), a bar of width cells and the run's share.
std::string progressBarText(const erosionProgress::state& state, int width = 30);

// While it lives, a helper thread redraws the line in place on out every
// 50 ms when it changed: the erosion run once it has passes, else, when
// steps is given, that step (named stepName) once it has begun. Each redraw
// is a carriage return, the text, and the terminal's erase to the end of the
// line, so no earlier, longer text nor any padding stays behind it. finish()
// (or the destructor) draws the last state, then erases the line with the
// cursor at its start, so that what is printed next is as if the bar had
// never been. SIGINT or SIGTERM meanwhile clears the line too before the process
// ends by the signal as it would have. Disabled (shown false), it never
// writes anything nor takes the signals.
class progressBar {
public:
    progressBar(const erosionProgress& erosion, std::FILE* out, bool shown, const stepProgress* steps = nullptr,
                std::string stepName = std::string());
    ~progressBar();
    progressBar(const progressBar&) = delete;
    progressBar& operator=(const progressBar&) = delete;

    void finish();

    // True when out is a terminal: a bar there is seen, elsewhere it is noise.
    static bool terminal(std::FILE* out);

private:
    const erosionProgress& erosion;
    const stepProgress* steps;
    std::string stepName;
    std::FILE* out;
    std::thread drawer;
    std::atomic<bool> ending{false};
    std::string shownText;   // what the line holds; empty while it holds nothing

    std::string currentText() const;
    void drawLoop();
    void draw();
};

#endif
