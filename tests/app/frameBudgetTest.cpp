// The pixel bound a frame budget picks from sequences of frame times, and
// over a model of a frame's cost: no window, no clock.
#include "frameBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

const double budget = 16.7;   // ms: 60 frames a second

// What the bound must do over a sequence.
enum class expect {
    rises,          // never down, and up to the ceiling by the end
    fallsToRest,    // never up, and down to the resting bound by the end
    stays,          // never moves from where the warm-up left it
};

struct sequenceCase {
    const char* name;
    float resting;
    std::vector<double> warmUp;   // frame times that set the bound to start from
    std::vector<double> times;
    expect shape;
};

std::vector<double> repeated(double millis, int frames) { return std::vector<double>(std::size_t(frames), millis); }

std::vector<double> alternating(double a, double b, int frames)
{
    std::vector<double> times;
    for (int n = 0; n < frames; n++)
        times.push_back(n % 2 ? b : a);
    return times;
}

std::vector<double> withSpike(std::vector<double> times, int at, double spike)
{
    times[std::size_t(at)] = spike;
    return times;
}

std::vector<double> withSpike(double millis, int frames, int at, double spike)
{
    return withSpike(repeated(millis, frames), at, spike);
}

void PrintTo(const sequenceCase& c, std::ostream* out) { *out << c.name; }

class sequences : public testing::TestWithParam<sequenceCase> {};

TEST_P(sequences, theBoundFollowsTheFrameTimesWithinItsLimits)
{
    const sequenceCase& c = GetParam();
    frameBudget controller(budget, c.resting);
    for (double t : c.warmUp)
        controller.frameDrawn(t);
    const float start = controller.bound();
    std::vector<float> bounds;
    for (double t : c.times) {
        controller.frameDrawn(t);
        bounds.push_back(controller.bound());
    }
    for (std::size_t n = 0; n < bounds.size(); n++) {
        SCOPED_TRACE(testing::Message() << "frame " << n << " of the sequence");
        EXPECT_GE(bounds[n], c.resting);
        EXPECT_LE(bounds[n], frameBudget::ceiling);
        const float before = n == 0 ? start : bounds[n - 1];
        switch (c.shape) {
        case expect::rises:
            EXPECT_GE(bounds[n], before);
            break;
        case expect::fallsToRest:
            EXPECT_LE(bounds[n], before);
            break;
        case expect::stays:
            EXPECT_EQ(bounds[n], start);
            break;
        }
    }
    if (c.shape == expect::rises) {
        EXPECT_EQ(bounds.back(), frameBudget::ceiling);
    }
    if (c.shape == expect::fallsToRest) {
        EXPECT_EQ(bounds.back(), c.resting);
    }
}

const std::vector<double> none;
// Long enough over the budget to leave the bound well above rest.
const std::vector<double> coarsened = repeated(40, 6);

INSTANTIATE_TEST_SUITE_P(
    frameBudget, sequences,
    testing::Values(
        sequenceCase{"steadyOverBudget", 1, none, repeated(40, 40), expect::rises},
        sequenceCase{"farOverBudgetStillInSteps", 1, none, repeated(1000, 40), expect::rises},
        sequenceCase{"overBudgetFromAHigherRestingBound", 4, none, repeated(25, 30), expect::rises},
        sequenceCase{"underBudgetAtRestStaysAtRest", 1, none, repeated(4, 20), expect::stays},
        sequenceCase{"underBudgetFallsBackToRest", 1, coarsened, repeated(5, 100), expect::fallsToRest},
        sequenceCase{"underBudgetFallsBackToAHigherRest", 2, coarsened, repeated(1, 100), expect::fallsToRest},
        sequenceCase{"oneSpikeAtRest", 1, none, withSpike(5, 12, 5, 400), expect::stays},
        sequenceCase{"oneSpikeInTheDeadBand", 1, coarsened, withSpike(15, 12, 6, 400), expect::stays},
        sequenceCase{"oneFastFrameInTheDeadBand", 1, coarsened, withSpike(15, 12, 6, 0.5), expect::stays},
        sequenceCase{"oscillatingNearTheBudget", 1, coarsened, alternating(13, 19, 40), expect::stays},
        // Every other frame slow is two in three: the frames do not fit.
        sequenceCase{"slowBetweenFastFrames", 1, none, alternating(4, 60, 60), expect::rises},
        sequenceCase{"slowBetweenFastFramesInTheDeadBand", 1, coarsened, alternating(15, 40, 60), expect::rises},
        sequenceCase{"steadyAtTheBudget", 1, coarsened, repeated(budget, 30), expect::stays},
        // Well under the budget, but by the square law even the smallest
        // fall worth its rebuild would take 9 / 0.9^2 = 11.1 ms, over the
        // aim (10 ms): it would only bring the bound back up.
        sequenceCase{"underBudgetButAFallWouldNotFit", 1, coarsened, repeated(9, 40), expect::stays},
        // One frame in the dead band among fast ones: no fall yet.
        sequenceCase{"fastFramesBrokenBeforeTheyCount", 1, coarsened,
                     withSpike(repeated(5, frameBudget::fallAfter * 2 - 2), frameBudget::fallAfter - 1, 15),
                     expect::stays}),
    [](const testing::TestParamInfo<sequenceCase>& info) { return std::string(info.param.name); });

TEST(frameBudget, offKeepsTheRestingBoundWhateverTheFramesTake)
{
    frameBudget off(0, 1.5f);
    EXPECT_FALSE(off.on());
    for (double t : {400.0, 400.0, 400.0, 1.0, 1.0, 1.0}) {
        off.frameDrawn(t);
        EXPECT_EQ(off.bound(), 1.5f);
    }
}

// The frame after a step builds every piece in view at the new bound: its
// time says nothing of the frames after it, so it does not count towards
// another rise.
TEST(frameBudget, theFrameAfterAStepIsNotCounted)
{
    frameBudget controller(budget, 1);
    controller.frameDrawn(40);
    controller.frameDrawn(40);
    const float risen = controller.bound();
    ASSERT_GT(risen, 1);
    for (double t : {400.0, 10.0, 400.0, 10.0, 10.0, 10.0}) {
        controller.frameDrawn(t);
        EXPECT_EQ(controller.bound(), risen) << "after a frame of " << t << " ms";
    }
}

// A rise aims under the budget, not at it: frames at the budget's edge go
// over it with every piece the moving view builds.
TEST(frameBudget, aRiseAimsUnderTheBudget)
{
    frameBudget controller(budget, 4);
    controller.frameDrawn(20);
    controller.frameDrawn(20);
    const double scaled = 20 / std::pow(double(controller.bound()) / 4, 2);
    EXPECT_LE(scaled, frameBudget::aimShare * budget * 1.0001) << "bound " << controller.bound();
}

// Before the view first moves, a slow resting picture says where the first
// motion should start: at the bound its time comes to at the aim by the
// square law. A fast one, or any after the view has moved, changes nothing.
TEST(frameBudget, theFirstMotionStartsWhereTheRestingFrameFits)
{
    const double aim = frameBudget::aimShare * budget;
    frameBudget slow(budget, 1);
    slow.frameRested(25 * aim);
    EXPECT_FLOAT_EQ(slow.bound(), 5) << "25 times the aim: 5 times as coarse";
    frameBudget slowest(budget, 1);
    slowest.frameRested(1e6);
    EXPECT_EQ(slowest.bound(), frameBudget::ceiling);
    frameBudget fast(budget, 2);
    fast.frameRested(aim / 4);
    EXPECT_EQ(fast.bound(), 2) << "never finer than the resting bound";

    frameBudget moved(budget, 1);
    moved.frameDrawn(aim);
    moved.frameRested(25 * aim);
    EXPECT_EQ(moved.bound(), 1) << "the bound the view moved at is a better guess";
    frameBudget off(0, 1);
    off.frameRested(1000);
    EXPECT_EQ(off.bound(), 1);
}

// Frames whose time is mostly a fixed part (clearing, the sea, the swap)
// shrink little with a coarser bound and grow little with a finer one: the
// part learnt from their times against their triangles lets the bound fall
// where the square law over the whole time would hold it.
TEST(frameBudget, aFixedPartLearntFromTheTrianglesLetsTheBoundFall)
{
    frameBudget controller(budget, 1);
    controller.frameDrawn(33, 26000);
    controller.frameDrawn(33, 26000);
    const float risen = controller.bound();
    ASSERT_GT(risen, 1);
    controller.frameDrawn(60, 26000);   // the new bound's first frame
    // 7 ms fixed and 1 ms per thousand triangles: 9 ms at most, which the
    // square law alone would put at 9 / 0.9^2 = 11.1 ms a tenth finer.
    for (int frame = 0; frame < frameBudget::fallAfter; frame++)
        controller.frameDrawn(frame % 2 ? 9 : 8, frame % 2 ? 2000 : 1000);
    EXPECT_NEAR(controller.fixedMillis(), 7, 0.01);
    EXPECT_LT(controller.bound(), risen);
    EXPECT_GE(controller.bound(), risen * frameBudget::largestFall * 0.9999);
}

// Frames slow for what the bound does not change (a busy machine, work
// beside the view) would only coarsen the picture: when the line learnt
// puts them within the aim, they raise nothing.
TEST(frameBudget, slowFramesTheTrianglesDoNotExplainRaiseNothing)
{
    frameBudget controller(budget, 4);
    for (int frame = 0; frame < 10; frame++)
        controller.frameDrawn(frame % 2 ? 9 : 8, frame % 2 ? 2000 : 1000);
    ASSERT_NEAR(controller.fixedMillis(), 7, 0.01);
    for (int frame = 0; frame < 6; frame++) {
        controller.frameDrawn(25, 1500);
        EXPECT_EQ(controller.bound(), 4) << "frame " << frame;
    }
}

// A fit over frames that drew the same triangles says nothing of a fixed part.
TEST(frameBudget, noFixedPartWithoutDifferentTriangles)
{
    frameBudget controller(budget, 1);
    for (double t : {8.0, 12.0, 9.0, 15.0})
        controller.frameDrawn(t, 5000);
    EXPECT_EQ(controller.fixedMillis(), 0);
}

TEST(frameBudget, eachStepIsLimited)
{
    frameBudget controller(budget, 1);
    float before = controller.bound();
    for (double t : {5000.0, 5000.0, 5000.0, 5000.0, 0.1, 0.1, 0.1, 0.1}) {
        controller.frameDrawn(t);
        const float ratio = controller.bound() / before;
        EXPECT_LE(ratio, frameBudget::largestRise * 1.0001);
        EXPECT_GE(ratio, frameBudget::largestFall * 0.9999);
        before = controller.bound();
    }
}

// A frame's cost as the level of detail gives it: a fixed part, and the
// triangles' part shrinking with the square of the bound.
struct costModel {
    double fixedMillis, millisAtOnePixel;
    double at(float bound) const { return fixedMillis + millisAtOnePixel / (double(bound) * bound); }
    double triangles(float bound) const { return 1e6 / (double(bound) * bound); }
};

struct closedLoopCase {
    const char* name;
    costModel cost;
};

void PrintTo(const closedLoopCase& c, std::ostream* out) { *out << c.name; }

class closedLoop : public testing::TestWithParam<closedLoopCase> {};

// Fed the times its own bounds give (with their triangles, or without, when
// it has only the square law), the bound settles where the frames fit the
// budget and then holds still. Where no bound fits it goes to the ceiling;
// where the resting bound fits it stays at rest.
TEST_P(closedLoop, settlesWithinTheDeadBandAndHolds)
{
    const costModel cost = GetParam().cost;
    for (bool withTriangles : {false, true}) {
        SCOPED_TRACE(withTriangles ? "with triangles" : "times only");
        frameBudget controller(budget, 1);
        auto draw = [&] {
            const float b = controller.bound();
            controller.frameDrawn(cost.at(b), withTriangles ? cost.triangles(b) : 0);
        };
        for (int frame = 0; frame < 200; frame++)
            draw();
        const float settled = controller.bound();
        const double t = cost.at(settled);
        // Under the dead band only where no fall worth taking fits the aim.
        const double aim = frameBudget::aimShare * budget;
        const bool fallFits = cost.at(settled * float(frameBudget::smallestFall)) <= aim;
        if (t > frameBudget::overShare * budget) {
            EXPECT_EQ(settled, frameBudget::ceiling);
        } else if (settled != controller.restingBound()) {
            EXPECT_TRUE(t >= frameBudget::underShare * budget || !fallFits) << t;
        }
        for (int frame = 0; frame < 60; frame++) {
            draw();
            EXPECT_EQ(controller.bound(), settled) << "frame " << frame << " after settling";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    frameBudget, closedLoop,
    testing::Values(closedLoopCase{"slowAtOnePixel", {2, 400}},     // settles about 4 px
                    closedLoopCase{"justOverAtOnePixel", {3, 20}},  // a little coarser
                    closedLoopCase{"fitsAtOnePixel", {2, 8}},       // stays at rest
                    closedLoopCase{"fixedPartOverBudget", {30, 100}},   // ceiling
                    closedLoopCase{"nearlyAllFixed", {14, 500}}),
    [](const testing::TestParamInfo<closedLoopCase>& info) { return std::string(info.param.name); });

}
