// The pixel bound a frame budget picks from sequences of frame times, and
// over a model of a frame's cost: no window, no clock.
#include "frameBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

const double budget = 16.7;   // ms: 60 frames a second

// What the bound must do over a sequence.
enum class expect {
    rises,          // up every frame after the first, until the ceiling, then stays there
    fallsToRest,    // down every frame after the first, until the resting bound, then stays there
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

std::vector<double> withSpike(double millis, int frames, int at, double spike)
{
    std::vector<double> times = repeated(millis, frames);
    times[std::size_t(at)] = spike;
    return times;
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
            if (n > 0 && before < frameBudget::ceiling) {
                EXPECT_GT(bounds[n], before);
            }
            break;
        case expect::fallsToRest:
            if (n > 0 && before > c.resting) {
                EXPECT_LT(bounds[n], before);
            }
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
        sequenceCase{"steadyOverBudget", 1, none, repeated(40, 14), expect::rises},
        sequenceCase{"farOverBudgetStillInSteps", 1, none, repeated(1000, 12), expect::rises},
        sequenceCase{"overBudgetFromAHigherRestingBound", 4, none, repeated(25, 30), expect::rises},
        sequenceCase{"underBudgetAtRestStaysAtRest", 1, none, repeated(4, 20), expect::stays},
        sequenceCase{"underBudgetFallsBackToRest", 1, coarsened, repeated(5, 14), expect::fallsToRest},
        sequenceCase{"underBudgetFallsBackToAHigherRest", 2, coarsened, repeated(1, 12), expect::fallsToRest},
        sequenceCase{"oneSpikeAtRest", 1, none, withSpike(5, 12, 5, 400), expect::stays},
        sequenceCase{"oneSpikeInTheDeadBand", 1, coarsened, withSpike(15, 12, 6, 400), expect::stays},
        sequenceCase{"oneFastFrameInTheDeadBand", 1, coarsened, withSpike(15, 12, 6, 0.5), expect::stays},
        sequenceCase{"oscillatingNearTheBudget", 1, coarsened, alternating(13, 19, 40), expect::stays},
        sequenceCase{"oscillatingWidelyAboutTheBudget", 1, coarsened, alternating(4, 60, 40), expect::stays},
        sequenceCase{"steadyAtTheBudget", 1, coarsened, repeated(budget, 30), expect::stays}),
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
};

struct closedLoopCase {
    const char* name;
    costModel cost;
};

void PrintTo(const closedLoopCase& c, std::ostream* out) { *out << c.name; }

class closedLoop : public testing::TestWithParam<closedLoopCase> {};

// Fed the times its own bounds give, the bound settles where the frames fit
// the budget and then holds still; where even the ceiling is too slow it
// stays at the ceiling, and where the resting bound fits it stays at rest.
TEST_P(closedLoop, settlesWithinTheDeadBandAndHolds)
{
    const costModel cost = GetParam().cost;
    frameBudget controller(budget, 1);
    for (int frame = 0; frame < 60; frame++)
        controller.frameDrawn(cost.at(controller.bound()));
    const float settled = controller.bound();
    const double t = cost.at(settled);
    if (settled == frameBudget::ceiling) {
        EXPECT_GT(t, frameBudget::underShare * budget);
    } else if (settled == controller.restingBound()) {
        EXPECT_LE(t, frameBudget::overShare * budget);
    } else {
        EXPECT_LE(t, frameBudget::overShare * budget);
        EXPECT_GE(t, frameBudget::underShare * budget);
    }
    for (int frame = 0; frame < 60; frame++) {
        controller.frameDrawn(cost.at(controller.bound()));
        EXPECT_EQ(controller.bound(), settled) << "frame " << frame << " after settling";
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
