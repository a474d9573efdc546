// The progress bar of runs with no window: its text from a run's state, and
// the line it leaves: drawn in place, then wiped, or nothing when not shown.
#include "progressBar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

struct textCase {
    erosionProgress::state state;
    const char* text;
};

TEST(progressBar, aStepsTextNamesItAndItsShare)
{
    EXPECT_EQ(progressBarText("Growing depth 10", 0.0, 10), "Growing depth 10 [..........]   0 %");
    EXPECT_EQ(progressBarText("Reading heightmap", 0.416, 10), "Reading heightmap [####......]  41 %");
    EXPECT_EQ(progressBarText("Growing depth 9", 1.0, 10), "Growing depth 9 [##########] 100 %");
}

TEST(progressBar, textNamesThePassUnderWayAndTheRunsShare)
{
    const textCase cases[] = {
        {{0, 20, 0, 0}, "Eroding 1/20 [..........]   0 %"},
        {{2, 20, 16, 32}, "Eroding 3/20 [#.........]  12 %"},
        {{9, 10, 31, 32}, "Eroding 10/10 [#########.]  99 %"},
        {{3, 3, 0, 0}, "Eroding 3/3 [##########] 100 %"},
    };
    for (const textCase& c : cases)
        EXPECT_EQ(progressBarText(c.state, 10), c.text);
}

// The terminal's erase to the end of the line, which follows every redraw.
const std::string erase = "\x1b[K";

// What the bar wrote into a file, read back.
std::string written(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += char(c);
    return text;
}

TEST(progressBar, drawsTheLastStateThenWipesTheLine)
{
    erosionProgress progress;
    progress.beginRun(2);
    progress.beginPass(4);
    progress.endPass();
    progress.beginPass(4);
    progress.endPass();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        progressBar bar(progress, file, true);
        bar.finish();
    }
    const std::string text = written(file);
    std::fclose(file);
    const std::string last = "\r" + progressBarText(progress.now()) + erase;
    const std::string wipe = "\r" + erase;
    ASSERT_GE(text.size(), last.size() + wipe.size());
    EXPECT_EQ(text.substr(text.size() - last.size() - wipe.size()), last + wipe);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "the bar keeps to one line";
}

// A step's bar, then the erosion's shorter one over it: each is erased to the
// end of the line, so nothing of the longer stays and no padding is written.
TEST(progressBar, aShorterLineErasesWhatTheLongerLeftAndTheWipeErasesAll)
{
    const std::string name = testing::TempDir() + "progressBarLines";
    std::FILE* file = std::fopen(name.c_str(), "w");
    ASSERT_NE(file, nullptr);
    erosionProgress erosion;
    stepProgress steps;
    steps.begin(1025);
    steps.reach(1025);
    const std::string stepLine = progressBarText("Growing depth 10", 1.0);
    {
        progressBar bar(erosion, file, true, &steps, "Growing depth 10");
        // The helper draws the step at once; the erosion begins once it has.
        auto read = [&] {
            std::ifstream in(name, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        for (int wait = 0; wait < 2000 && read() != "\r" + stepLine + erase; wait++)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(read(), "\r" + stepLine + erase);
        erosion.beginRun(1);   // one store: the helper sees it whole or not at all
        bar.finish();
    }
    std::fclose(file);
    std::ifstream in(name, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const std::string erosionLine = progressBarText(erosion.now());
    ASSERT_LT(erosionLine.size(), stepLine.size());
    EXPECT_EQ(text, "\r" + stepLine + erase + "\r" + erosionLine + erase + "\r" + erase);
    std::remove(name.c_str());
}

TEST(progressBar, writesNothingWhenNotShownOrWithoutPasses)
{
    erosionProgress progress;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    stepProgress steps;
    {
        progressBar noPasses(progress, file, true);   // a run with no erosion
        progressBar notBegun(progress, file, true, &steps, "Growing depth 10");
    }
    progress.beginRun(3);
    {
        progressBar hidden(progress, file, false);
    }
    EXPECT_EQ(written(file), "");
    std::fclose(file);
}

}
