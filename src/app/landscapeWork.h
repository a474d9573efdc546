// landscapeWork: a long change of the landscape (a new depth-10 landscape,
// erosion passes, the first landscape at start-up) made beside the view, on
// a thread of its own, one at a time. The thread changes a copy of the
// landscape shown and prepares its drawing there (no GL); the viewer keeps
// drawing the landscape it has, and takes the new one whole, between two
// frames, once it is ready. Nothing here knows of keys or lines.
#ifndef LANDSCAPEWORK_H
#define LANDSCAPEWORK_H

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "erosionProgress.h"
#include "fractal4.h"
#include "landscapeChange.h"
#include "stepProgress.h"

class landscapeWork {
public:
    // What a task does to the copy; what it returns is kept for the caller to say.
    using task = std::function<landscapeChange(cFractal& copy)>;

    landscapeWork() = default;
    landscapeWork(const landscapeWork&) = delete;
    landscapeWork& operator=(const landscapeWork&) = delete;
    // Stops a task's erosion between two batches and waits for the task: its
    // copy must not outlive this.
    ~landscapeWork();

    // How the task's thread shares the cores with the view's: as an equal (a
    // new landscape, under a second at depth 10, which the user waits for), or
    // giving way to it (erosion passes, seconds of work the view must not
    // feel); see backgroundPriority.
    enum class priority { asTheView, belowTheView };

    // Runs job on a copy of shown, beside the caller, which must not change
    // shown's landscape until the result is taken (it only draws it). what
    // says what runs, for progress(); passesBefore is the number the erosion
    // passes the task runs count from (those of shown for one more pass, 0
    // for passes run again from the grown heights). Only when nothing runs.
    void start(const cFractal& shown, task job, const std::string& what, int passesBefore = 0,
               priority share = priority::belowTheView);
    // From start() until takeInto() has taken the result.
    bool running() const { return started; }
    // The task has finished: takeInto() takes the result at once.
    bool ready() const { return started && finished.load(std::memory_order_acquire); }
    // When ready: shown takes the copy's landscape and drawing, change what
    // the task returned, and true; otherwise false and nothing changes. A
    // failure of the task (out of memory) is thrown here, on the caller's thread.
    bool takeInto(cFractal& shown, landscapeChange& change);
    // Ends a task at once and drops what it made: its erosion stops between
    // two batches, a file's reading between two rows (or GDAL's steps), a
    // generation runs to its end (under a second at depth 10).
    // Before the process ends, which must not leave threads working on.
    void abandon();
    // How far the task is, in the figures progress() says: cheap to take and
    // compare every few milliseconds, unlike the text.
    struct progressFigures {
        unsigned task = 0;     // counts the tasks started: a new one is new progress
        bool running = false;
        int pass = 0;          // the erosion pass under way, counted as shown; 0 when none runs
        int passes = 0;
        int passPercent = 0;
        int stepPercent = -1;  // of the step under way (growing, reading); -1 when there is none
        bool operator==(const progressFigures& other) const;
        bool operator!=(const progressFigures& other) const { return !(*this == other); }
    };
    progressFigures figures() const;
    // What runs and how far: "Growing depth 10, 41 %" (the integers used of
    // those the generation draws; for a file read beside the view, its rows
    // read), or while erosion passes run, which and how far the current one
    // is ("Eroding 3/20, 41 %"); empty when nothing runs.
    std::string progress() const;
    static std::string progressText(const std::string& what, const progressFigures& figures);
    // The step a task tells how far it is in beyond the copy's own (a file
    // read before the copy's landscape is made); the copy's generation tells
    // it as well. Only the task's thread writes it.
    stepProgress& taskSteps() { return steps; }

private:
    std::unique_ptr<cFractal> copy;   // made on the caller's thread, changed on the worker's
    std::thread worker;
    std::atomic<bool> finished{false};
    bool started = false;
    landscapeChange result;
    std::exception_ptr failure;
    std::string description;
    erosionProgress passes;           // the copy's erosion passes, told as they run
    stepProgress steps;               // the copy's generation, or the task's own step
    unsigned tasks = 0;
    int passesBefore = 0;

    void run(const cFractal& shown, const task& job, priority share);
    void releaseCopy();
};

#endif
