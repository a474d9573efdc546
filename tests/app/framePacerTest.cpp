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

// Moving frames' pictures: one period apart however long each took to draw,
// and on the due time itself when they waited for it, so late wake-ups do
// not add up over a walk.
TEST(framePacer, pacedPicturesLeaveOnePeriodApart)
{
    framePacer pacer;
    pacer.choosePeriod(10, false);   // 100 ms
    pacer.handOver(true);
    EXPECT_EQ(pacer.waited(), paceClock::duration::zero()) << "the first picture has no rhythm to keep";
    int waits = 0;
    for (int work : {0, 20, 40}) {
        const paceClock::time_point previous = pacer.handedOver();
        std::this_thread::sleep_for(milliseconds(work));
        pacer.handOver(true);
        EXPECT_GE(pacer.handedOver() - previous, milliseconds(100)) << "after " << work << " ms of work";
        if (pacer.waited() > paceClock::duration::zero()) {
            waits++;
            EXPECT_EQ(pacer.handedOver() - previous, pacer.period()) << "after " << work << " ms of work";
        }
    }
    EXPECT_GT(waits, 0) << "pictures drawn in less than the period wait for it";
}

// A paced picture's wait paced its frame: the next frame begins at once,
// with the whole period to draw in before its picture is due. Waiting the
// period out from the frame's start as well would push every later frame's
// start behind its picture's due time by the longest swap yet.
TEST(framePacer, noWaitAfterAPacedPicture)
{
    framePacer pacer;
    pacer.choosePeriod(1, false);   // a whole second
    const paceClock::time_point start = paceClock::now();
    pacer.frameBegins();
    pacer.handOver(true);
    int asked = 0;
    pacer.waitOutPeriod([&] { asked++; return false; });
    EXPECT_EQ(asked, 0);
    EXPECT_LT(secondsSince(start), 0.5);

    pacer.frameBegins();
    pacer.handOver(false);
    pacer.waitOutPeriod([&] { return ++asked == 2; });
    EXPECT_EQ(asked, 2) << "an unpaced picture's frame waits out its period";
}

// A picture goes at once when it is not paced, when the loop slept before
// it, without a cap, or when it was drawn too late; the rhythm then goes on
// from the late picture.
TEST(framePacer, picturesThatKeepNoRhythmGoAtOnce)
{
    framePacer pacer;
    pacer.choosePeriod(1, false);   // a whole second
    const paceClock::time_point start = paceClock::now();
    pacer.handOver(true);
    pacer.handOver(false);
    EXPECT_EQ(pacer.waited(), paceClock::duration::zero()) << "a resting frame's picture";
    pacer.forgetRhythm();
    pacer.handOver(true);
    EXPECT_EQ(pacer.waited(), paceClock::duration::zero()) << "the first picture after the loop slept";
    EXPECT_LT(secondsSince(start), 0.5);

    framePacer uncapped;
    uncapped.choosePeriod(0, false);
    uncapped.handOver(true);
    uncapped.handOver(true);
    EXPECT_EQ(uncapped.waited(), paceClock::duration::zero()) << "no cap";

    framePacer late;
    late.choosePeriod(100, false);   // 10 ms
    late.handOver(true);
    std::this_thread::sleep_for(milliseconds(20));
    const paceClock::time_point before = paceClock::now();
    late.handOver(true);
    EXPECT_EQ(late.waited(), paceClock::duration::zero()) << "a picture drawn too late";
    EXPECT_GE(late.handedOver(), before) << "the rhythm goes on from when the late picture went";
}
