// landscapeWork: one task at a time on a thread of its own, taken between frames.
#include "landscapeWork.h"

#include <sstream>
#include <system_error>

#include "backgroundPriority.h"

landscapeWork::~landscapeWork() { abandon(); }

void landscapeWork::abandon()
{
    passes.requestStop();
    steps.requestStop();
    if (worker.joinable())
        worker.join();
    started = false;
    description.clear();
}

void landscapeWork::start(const cFractal& shown, task job, const std::string& what, int before, priority share)
{
    if (!copy) {
        copy = std::make_unique<cFractal>();
        copy->loadsEvaluator = false;   // GL is the caller's thread's alone
    }
    description = what;
    passesBefore = before;
    passes.reset();
    steps.reset();
    tasks++;
    failure = nullptr;
    finished.store(false, std::memory_order_relaxed);
    started = true;
    worker = std::thread([this, &shown, share, job = std::move(job)] { run(shown, job, share); });
}

// The copy is taken here too: at depth 10 it is tens of megabytes, which the
// caller's thread would spend a frame on. shown is only read meanwhile.
void landscapeWork::run(const cFractal& shown, const task& job, priority share)
{
    if (share == priority::belowTheView)
        runInBackground();
    try {
        copy->copyLandscape(shown);
        copy->progress = &passes;
        copy->growth = &steps;
        result = job(*copy);
    } catch (...) {
        failure = std::current_exception();
    }
    finished.store(true, std::memory_order_release);
}

bool landscapeWork::takeInto(cFractal& shown, landscapeChange& change)
{
    if (!started || !ready())
        return false;
    worker.join();
    started = false;
    description.clear();
    if (failure)
        std::rethrow_exception(failure);
    shown.adopt(*copy);
    shown.progress = nullptr;   // told of nothing the caller runs itself
    shown.growth = nullptr;
    releaseCopy();
    change = result;
    return true;
}

// The copy now holds the landscape replaced, tens of megabytes at depth 10:
// freed beside the view too, since handing them back to the system costs a
// frame, and not kept until the next task (the view would hold two).
void landscapeWork::releaseCopy()
{
    try {
        std::thread([replaced = std::move(copy)] {}).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the lambda, and the copy with it, went here.
    }
}

bool landscapeWork::progressFigures::operator==(const progressFigures& other) const
{
    return task == other.task && running == other.running && pass == other.pass &&
           passes == other.passes && passPercent == other.passPercent && stepPercent == other.stepPercent;
}

landscapeWork::progressFigures landscapeWork::figures() const
{
    progressFigures now;
    now.task = tasks;
    now.running = started;
    if (!started)
        return now;
    const erosionProgress::state erosion = passes.now();
    if (erosion.passesDone < erosion.passes) {
        now.pass = passesBefore + erosion.passesDone + 1;
        now.passes = passesBefore + erosion.passes;
        now.passPercent = int(erosion.passShare() * 100);
    }
    const stepProgress::state step = steps.now();
    if (step.total > 0)
        now.stepPercent = int(step.share() * 100);
    return now;
}

std::string landscapeWork::progress() const { return progressText(description, figures()); }

std::string landscapeWork::progressText(const std::string& what, const progressFigures& figures)
{
    if (!figures.running)
        return std::string();
    std::ostringstream text;
    if (figures.pass > 0)
        text << "Eroding " << figures.pass << "/" << figures.passes << ", " << figures.passPercent << " %";
    else if (figures.stepPercent >= 0)
        text << what << ", " << figures.stepPercent << " %";
    else
        text << what;
    return text.str();
}
