// The progress bar of runs with no window: its text from a run's state, and
// the line it leaves: drawn in place, then wiped, or nothing when not shown.
#include "progressBar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct textCase {
    erosionProgress::state state;
    const char* text;
};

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
    const std::string last = progressBarText(progress.now());
    ASSERT_GE(text.size(), 2 * last.size() + 3);
    EXPECT_EQ(text.substr(text.size() - last.size() - 2), "\r" + std::string(last.size(), ' ') + "\r");
    const std::string drawn = text.substr(0, text.size() - last.size() - 2);
    EXPECT_EQ(drawn.substr(drawn.size() - last.size() - 1), "\r" + last);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "the bar keeps to one line";
}

TEST(progressBar, writesNothingWhenNotShownOrWithoutPasses)
{
    erosionProgress progress;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        progressBar noPasses(progress, file, true);   // a run with no erosion
    }
    progress.beginRun(3);
    {
        progressBar hidden(progress, file, false);
    }
    EXPECT_EQ(written(file), "");
    std::fclose(file);
}

}
