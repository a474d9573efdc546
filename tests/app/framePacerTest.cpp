// The endless loop's frame period and its wait, on the real clock: no window.
#include "framePacer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using std::chrono::milliseconds;
using paceClock = framePacer::clock;

struct periodCase {
    int maxFps;
    bool swapPaced;
    double seconds;   // 0: no cap
};

TEST(framePacer, periodFromTheCapTheSwapControlOrTheDefault)
{
    const periodCase cases[] = {
        {-1, true, 0},              // the display's rate paces the frames
        {-1, false, 1.0 / 60},      // no swap control: the default rate
        {0, false, 0},              // --max-fps 0: no cap, even without swap control
        {0, true, 0},
        {30, true, 1.0 / 30},       // a cap given wins over swap control
        {1000, false, 0.001},
    };
    for (const periodCase& c : cases) {
        framePacer pacer;
        pacer.choosePeriod(c.maxFps, c.swapPaced);
        EXPECT_NEAR(std::chrono::duration<double>(pacer.period()).count(), c.seconds, 1e-9)
            << "maxFps " << c.maxFps << ", swap paced " << c.swapPaced;
    }
}

double secondsSince(paceClock::time_point start)
{
    return std::chrono::duration<double>(paceClock::now() - start).count();
}

TEST(framePacer, waitsOutTheRestOfThePeriod)
{
    framePacer pacer;
    pacer.choosePeriod(20, false);   // 50 ms
    paceClock::time_point start = paceClock::now();
    pacer.frameBegins();
    int asked = 0;
    pacer.waitOutPeriod([&] { asked++; return false; });
    EXPECT_GE(secondsSince(start), 0.050);
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_GE(asked, 2) << "the interruption is asked about while waiting, not once";
}

TEST(framePacer, anInterruptionEndsTheWait)
{
    framePacer pacer;
    pacer.choosePeriod(1, false);   // a whole second
    paceClock::time_point start = paceClock::now();
    pacer.frameBegins();
    int asked = 0;
    pacer.waitOutPeriod([&] { return ++asked == 3; });
    EXPECT_EQ(asked, 3);
    EXPECT_LT(secondsSince(start), 0.5);
}

// Nothing to wait for without a cap or once the frame took its whole period.
TEST(framePacer, noWaitWithoutCapOrAfterALongFrame)
{
    framePacer uncapped;
    uncapped.choosePeriod(0, false);
    uncapped.frameBegins();
    int asked = 0;
    uncapped.waitOutPeriod([&] { asked++; return false; });
    EXPECT_EQ(asked, 0);

    framePacer capped;
    capped.choosePeriod(100, false);   // 10 ms
    capped.frameBegins();
    std::this_thread::sleep_for(milliseconds(20));
    capped.waitOutPeriod([&] { asked++; return false; });
    EXPECT_EQ(asked, 0);
}

}
