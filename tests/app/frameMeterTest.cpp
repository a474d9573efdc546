// The on-screen frame figures from frame times given by the test: no clock, no window.
#include "frameMeter.h"

#include <gtest/gtest.h>

namespace {

// count frames every period seconds from first, each taking took seconds.
void drawSteadily(frameMeter& meter, double first, int count, double period, double took)
{
    for (int n = 0; n < count; n++)
        meter.frameDrawn(first + n * period, first + n * period + took);
}

TEST(frameMeter, noFiguresUntilFramesAreKnown)
{
    frameMeter meter;
    EXPECT_EQ(meter.framesPerSecond(), 0);
    EXPECT_EQ(meter.millisPerFrame(), 0);
    meter.frameDrawn(5, 5.004);
    EXPECT_EQ(meter.framesPerSecond(), 0);
    EXPECT_NEAR(meter.millisPerFrame(), 4, 1e-9);
}

TEST(frameMeter, steadyFramesGiveTheirRateAndTime)
{
    frameMeter meter;
    drawSteadily(meter, 100, 300, 1.0 / 60, 0.003);
    EXPECT_NEAR(meter.framesPerSecond(), 60, 1e-6);
    EXPECT_NEAR(meter.millisPerFrame(), 3, 1e-6);
}

TEST(frameMeter, onlyTheLastSecondCounts)
{
    frameMeter meter;
    drawSteadily(meter, 0, 200, 0.01, 0.009);      // 100 a second, 9 ms each
    drawSteadily(meter, 2, 61, 1.0 / 60, 0.002);   // then 60 a second, 2 ms each
    EXPECT_NEAR(meter.framesPerSecond(), 60, 1e-6);
    EXPECT_NEAR(meter.millisPerFrame(), 2, 1e-6);
}

// An idle wait draws nothing: the frames after it are not averaged with the wait.
TEST(frameMeter, framesAfterALongWaitStandAlone)
{
    frameMeter meter;
    drawSteadily(meter, 0, 60, 1.0 / 60, 0.005);
    meter.frameDrawn(30, 30.001);
    EXPECT_EQ(meter.framesPerSecond(), 0);
    EXPECT_NEAR(meter.millisPerFrame(), 1, 1e-6);
    meter.frameDrawn(30.5, 30.501);
    EXPECT_NEAR(meter.framesPerSecond(), 2, 1e-6);
}

}
