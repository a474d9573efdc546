// progressBar: the text, and the helper thread that keeps the line current.
#include "progressBar.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <unistd.h>

std::string progressBarText(const erosionProgress::state& state, int width)
{
    const double share = std::clamp(state.runShare(), 0.0, 1.0);
    const int filled = int(share * width);
    const int current = std::min(state.passesDone + 1, state.passes);
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d %%", int(share * 100));
    return "Eroding " + std::to_string(current) + "/" + std::to_string(state.passes) + " [" +
           std::string(std::size_t(filled), '#') + std::string(std::size_t(width - filled), '.') +
           "] " + percent;
}

progressBar::progressBar(const erosionProgress& progress, std::FILE* out, bool shown)
    : progress(progress), out(out)
{
    if (shown)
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
        std::fprintf(out, "\r%s\r", std::string(shownText.size(), ' ').c_str());
        std::fflush(out);
    }
}

bool progressBar::terminal(std::FILE* out) { return isatty(fileno(out)) == 1; }

void progressBar::drawLoop()
{
    while (!ending) {
        draw();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void progressBar::draw()
{
    const erosionProgress::state state = progress.now();
    if (state.passes <= 0)
        return;
    const std::string text = progressBarText(state);
    if (text == shownText)
        return;
    std::fprintf(out, "\r%s", text.c_str());
    std::fflush(out);
    shownText = text;
}
