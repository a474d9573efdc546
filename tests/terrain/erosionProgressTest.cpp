// Erosion progress: the shares it reports, a run watched from another thread
// (never going back, ending whole), and stops: asked before a run they change
// nothing, asked during one they leave the landscape of the passes done.
#include "erosionProgress.h"
#include "heightField.h"
#include "landscapeSources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct shareCase {
    erosionProgress::state state;
    double pass, run;
};

TEST(erosionProgress, sharesOfThePassAndTheRun)
{
    const shareCase cases[] = {
        {{0, 0, 0, 0}, 0.0, 1.0},      // a run of no passes is done
        {{0, 4, 0, 0}, 0.0, 0.0},      // before the first pass
        {{0, 4, 8, 32}, 0.25, 1 / 16.0},
        {{3, 20, 16, 32}, 0.5, 3.5 / 20},
        {{2, 2, 0, 0}, 0.0, 1.0},
    };
    for (const shareCase& c : cases) {
        EXPECT_DOUBLE_EQ(c.state.passShare(), c.pass) << c.state.passesDone << "/" << c.state.passes;
        EXPECT_DOUBLE_EQ(c.state.runShare(), c.run) << c.state.passesDone << "/" << c.state.passes;
    }
}

TEST(erosionProgress, countsTheWorkingSideInOrderAndResets)
{
    erosionProgress progress;
    progress.beginRun(3);
    progress.beginPass(5);
    progress.endBatch();
    progress.endBatch();
    erosionProgress::state s = progress.now();
    EXPECT_EQ(s.passesDone, 0);
    EXPECT_EQ(s.passes, 3);
    EXPECT_EQ(s.batchesDone, 2);
    EXPECT_EQ(s.batches, 5);
    progress.endPass();
    s = progress.now();
    EXPECT_EQ(s.passesDone, 1);
    EXPECT_EQ(s.batchesDone, 0);
    progress.requestStop();
    EXPECT_TRUE(progress.stopRequested());
    progress.reset();
    EXPECT_FALSE(progress.stopRequested());
    EXPECT_EQ(progress.now().passes, 0);
}

// The states a watcher sees while another thread grows a landscape with passes.
TEST(erosionProgress, aRunWatchedFromAnotherThreadOnlyMovesForwardAndEndsWhole)
{
    erosionProgress progress;
    std::atomic<bool> done{false};
    heightField land;
    std::thread worker([&] {
        land = erodedLandscape(7, 4);
        land.progress = &progress;
        land.erosionPasses = 4;
        land.reshape();   // regrows the heights and wears them again
        done = true;
    });
    std::vector<erosionProgress::state> seen;
    while (!done)
        seen.push_back(progress.now());
    worker.join();
    seen.push_back(progress.now());

    double share = 0;
    for (const erosionProgress::state& s : seen) {
        ASSERT_LE(s.batchesDone, s.batches);
        ASSERT_LE(s.passesDone, 4);
        if (s.passes == 4) {
            EXPECT_GE(s.runShare(), share);
            share = s.runShare();
        }
    }
    EXPECT_EQ(seen.back().passesDone, 4);
    EXPECT_EQ(seen.back().passes, 4);
    EXPECT_EQ(land.erosionPasses, 4);
    EXPECT_EQ(heightsOf(land), heightsOf(erodedLandscape(7, 4, 4)));
}

TEST(erosionProgress, aStopAskedBeforeTheWorkChangesNothing)
{
    erosionProgress progress;
    progress.requestStop();
    heightField land = erodedLandscape(6, 9, 1);
    const std::vector<float> onePass = heightsOf(land);
    land.progress = &progress;

    EXPECT_FALSE(land.addErosionPass());
    EXPECT_EQ(land.erosionPasses, 1);
    EXPECT_EQ(heightsOf(land), onePass);

    land.erosionPasses = 5;
    land.reshape();
    EXPECT_EQ(land.erosionPasses, 0) << "no pass was let run";
    EXPECT_EQ(heightsOf(land), heightsOf(erodedLandscape(6, 9)));

    progress.reset();
    EXPECT_TRUE(land.addErosionPass());
    EXPECT_EQ(heightsOf(land), onePass);
}

// A stop asked from another thread once two passes are done: the run ends
// between two batches, the pass under way is undone, and the landscape is
// exactly the one grown with the passes done; Shift+R still goes back.
TEST(erosionProgress, aStopDuringTheRunLeavesTheLandscapeOfThePassesDone)
{
    erosionProgress progress;
    heightField land = erodedLandscape(8, 13);
    land.progress = &progress;
    land.erosionPasses = 50;
    std::thread watcher([&] {
        while (progress.now().passesDone < 2)
            std::this_thread::yield();
        progress.requestStop();
    });
    land.reshape();
    watcher.join();

    const int done = land.erosionPasses;
    ASSERT_GE(done, 2);
    ASSERT_LT(done, 50) << "the run ended before the stop was seen";
    land.progress = nullptr;
    EXPECT_EQ(heightsOf(land), heightsOf(erodedLandscape(8, 13, done)));
    ASSERT_TRUE(land.removeErosionPass());
    EXPECT_EQ(heightsOf(land), heightsOf(erodedLandscape(8, 13, done - 1)));
}

}
