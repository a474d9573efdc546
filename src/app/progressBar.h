// progressBar: the one line a run with no window rewrites on standard error
// while erosion passes run (when that is a terminal), and its text made from
// plain values so that it is checked without a terminal.
#ifndef PROGRESSBAR_H
#define PROGRESSBAR_H

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "erosionProgress.h"

// "Eroding 3/20 [#####...............]  21 %": the pass under way of the run
// (the last once all are done), a bar of width cells and the run's share.
std::string progressBarText(const erosionProgress::state& state, int width = 30);

// While it lives, a helper thread redraws the line in place on out from
// progress every 50 ms when it changed, once the run has passes; finish()
// (or the destructor) draws the last state, clears the line and puts the
// cursor back at its start, so that what is printed next is as if the bar
// had never been. Disabled (shown false), it never writes anything.
class progressBar {
public:
    progressBar(const erosionProgress& progress, std::FILE* out, bool shown);
    ~progressBar();
    progressBar(const progressBar&) = delete;
    progressBar& operator=(const progressBar&) = delete;

    void finish();

    // True when out is a terminal: a bar there is seen, elsewhere it is noise.
    static bool terminal(std::FILE* out);

private:
    const erosionProgress& progress;
    std::FILE* out;
    std::thread drawer;
    std::atomic<bool> ending{false};
    std::string shownText;   // what the line holds; empty while it holds nothing

    void drawLoop();
    void draw();
};

#endif
