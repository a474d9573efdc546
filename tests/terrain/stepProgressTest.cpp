// Step progress: the counts it packs, and a generation watched from another
// thread (only moving forward, ending at the integers it draws, leaving the
// landscape as it would be unwatched).
#include "heightField.h"
#include "landscapeSources.h"
#include "stepProgress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(stepProgress, countsWithinTheStepBegunAndResets)
{
    stepProgress steps;
    EXPECT_EQ(steps.now().total, 0u);
    EXPECT_EQ(steps.now().share(), 0.0);
    steps.begin(200);
    steps.reach(50);
    EXPECT_EQ(steps.now().done, 50u);
    EXPECT_EQ(steps.now().total, 200u);
    EXPECT_DOUBLE_EQ(steps.now().share(), 0.25);
    steps.reach(4000000000u);   // never beyond the step
    EXPECT_EQ(steps.now().done, 200u);
    steps.begin(7);
    EXPECT_EQ(steps.now().done, 0u) << "a new step starts from nothing";
    steps.requestStop();
    EXPECT_TRUE(steps.stopRequested());
    steps.reset();
    EXPECT_EQ(steps.now().total, 0u);
    EXPECT_FALSE(steps.stopRequested());
}

struct growthCase {
    heightField::generatorKind generator;
    int depth;
    bool reshape;   // replayed under another decay rather than grown
};

class growthTold : public testing::TestWithParam<growthCase> {};

// The case's landscape of seed 17, its last generation (or reshaping) telling growth.
heightField grownTelling(const growthCase& c, stepProgress* growth)
{
    std::srand(17);
    heightField land;
    land.setDepth(c.depth);
    land.generator = c.generator;
    land.decay = 0.5f;
    land.displacement = 100.0f;
    land.nextRandom = seededRand;
    land.growth = c.reshape ? nullptr : growth;
    land.generate();
    if (c.reshape) {
        land.decay = 0.6f;
        land.growth = growth;
        land.reshape();
    }
    land.growth = nullptr;
    return land;
}

// Both generators, grown and reshaped at depth 9 (where the integers are
// drawn on a helper thread and replayed) and at depth 5 (drawn in place).
TEST_P(growthTold, aGenerationWatchedFromAnotherThreadMovesForwardAndEndsAtItsIntegers)
{
    const growthCase c = GetParam();
    stepProgress steps;
    std::atomic<bool> done{false};
    heightField watched;
    std::thread worker([&] {
        watched = grownTelling(c, &steps);
        done = true;
    });
    std::vector<stepProgress::state> seen;
    while (!done)
        seen.push_back(steps.now());
    worker.join();
    seen.push_back(steps.now());

    const std::uint32_t integers = std::uint32_t(watched.integersPerGeneration());
    for (std::size_t k = 1; k < seen.size(); k++) {
        ASSERT_GE(seen[k].done, seen[k - 1].done) << k;
        ASSERT_TRUE(seen[k].total == 0 || seen[k].total == integers) << k;
    }
    EXPECT_EQ(seen.back().done, integers);
    EXPECT_EQ(seen.back().total, integers);
    EXPECT_EQ(heightsOf(watched), heightsOf(grownTelling(c, nullptr))) << "telling the growth changes no height";
}

INSTANTIATE_TEST_SUITE_P(generators, growthTold,
                         testing::Values(growthCase{heightField::midpoint, 9, false},
                                         growthCase{heightField::diamondSquare, 9, false},
                                         growthCase{heightField::midpoint, 9, true},
                                         growthCase{heightField::diamondSquare, 5, false}));

}
