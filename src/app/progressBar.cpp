// progressBar: the text, the helper thread that keeps the line current, and
// the signal handler that clears it when the run is interrupted.
#include "progressBar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>

#include <unistd.h>

namespace {
// The terminal's erase to the end of the line (ECMA-48 EL), after a carriage
// return and the text: a redraw shorter than the line before leaves none of
// it, and the cursor stays right after the text, with no padding of spaces.
const char eraseToEnd[] = "\x1b[K";
std::atomic<int> wipeDescriptor{-1};
std::atomic<bool> lineDrawn{false};
struct sigaction previousInt, previousTerm;

void wipeAndEnd(int number)
{
    const int fd = wipeDescriptor.load();
    if (fd >= 0 && lineDrawn.load()) {
        ssize_t written = write(fd, "\r", 1);
        written = write(fd, eraseToEnd, sizeof eraseToEnd - 1);
        (void)written;   // nothing more to do in a handler if the terminal is gone
    }
    // As the process would have ended without the bar.
    sigaction(number, number == SIGINT ? &previousInt : &previousTerm, nullptr);
    raise(number);
}

// Signals already ignored stay ignored: the bar only clears its line on the
// way out, it never makes a signal end a run that would have gone on.
void takeSignals(std::FILE* out)
{
    lineDrawn = false;
    wipeDescriptor = fileno(out);
    struct sigaction wipe = {};
    wipe.sa_handler = wipeAndEnd;
    sigemptyset(&wipe.sa_mask);
    sigaction(SIGINT, nullptr, &previousInt);
    sigaction(SIGTERM, nullptr, &previousTerm);
    if (previousInt.sa_handler != SIG_IGN)
        sigaction(SIGINT, &wipe, nullptr);
    if (previousTerm.sa_handler != SIG_IGN)
        sigaction(SIGTERM, &wipe, nullptr);
}

void giveSignalsBack()
{
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    wipeDescriptor = -1;
}
}

std::string progressBarText(const std::string& what, double share, int width)
{
    share = std::clamp(share, 0.0, 1.0);
    const int filled = int(share * width);
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d %%", int(share * 100));
    return what + " [" + std::string(std::size_t(filled), '#') + std::string(std::size_t(width - filled), '.') +
           "] " + percent;
}

std::string progressBarText(const erosionProgress::state& state, int width)
{
    const int current = std::min(state.passesDone + 1, state.passes);
    return progressBarText("Eroding " + std::to_string(current) + "/" + std::to_string(state.passes),
                           state.runShare(), width);
}

progressBar::progressBar(const erosionProgress& erosion, std::FILE* out, bool shown, const stepProgress* steps,
                         std::string stepName)
    : erosion(erosion), steps(steps), stepName(std::move(stepName)), out(out)
{
    if (!shown)
        return;
    takeSignals(out);
    drawer = std::thread([this] { drawLoop(); });
}

progressBar::~progressBar() { finish(); }

void progressBar::finish()
{
    if (!drawer.joinable())
        return;
    ending = true;
    drawer.join();
    draw();   // the last state, so that a short run shows its bar too
    if (!shownText.empty()) {
        std::fprintf(out, "\r%s", eraseToEnd);
        std::fflush(out);
    }
    giveSignalsBack();
}

bool progressBar::terminal(std::FILE* out) { return isatty(fileno(out)) == 1; }

void progressBar::drawLoop()
{
    while (!ending) {
        draw();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string progressBar::currentText() const
{
    const erosionProgress::state state = erosion.now();
    if (state.passes > 0)
        return progressBarText(state);
    if (steps && steps->now().total > 0)
        return progressBarText(stepName, steps->now().share());
    return std::string();
}

void progressBar::draw()
{
    const std::string text = currentText();
    if (text.empty() || text == shownText)
        return;
    lineDrawn = true;   // before the line is drawn: a signal may come while it is
    std::fprintf(out, "\r%s%s", text.c_str(), eraseToEnd);
    std::fflush(out);
    shownText = text;
}
