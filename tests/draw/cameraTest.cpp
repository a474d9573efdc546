// camera without GL: its starting values and update's turning, pitching
// and moving in its own horizontal frame.
#include "camera.h"
#include "expectVector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rounded to float this lies slightly above the true quarter turn, so its cosine is not exactly
// zero and results from it are compared with a tolerance.
const float halfPi = float(M_PI / 2);

TEST(camera, startsAtRestWithItsRateScale)
{
    camera c;
    EXPECT_EQ(c.rateScale, 0.002f);
    expectVector(c.eye, {0, 0, 0, 0});
    expectVector(c.target, {0, 0, 0, 0});
    expectVector(c.up, {0, 0, 0, 0});
    expectVector(c.moveVector, {0, 0, 0, 0});
    EXPECT_EQ(c.yaw, 0.0f);
    EXPECT_EQ(c.pitch, 0.0f);
    EXPECT_EQ(c.yawRate, 0.0f);
    EXPECT_EQ(c.pitchRate, 0.0f);
}

TEST(camera, updateOfANewCameraLooksAlongPlusZ)
{
    camera c;
    c.update();
    expectVector(c.eye, {0, 0, 0, 0});
    expectVector(c.target, {0, 0, 1, 0});
    expectVector(c.up, {0, 1, 0, 0});
}

TEST(camera, yawRateTurnsByRateTimesScale)
{
    camera c;
    c.yawRate = 100;
    for (int n = 1; n <= 10; n++) {
        c.update();
        // Each update adds 100 * 0.002 = 0.2 radians, reaching 2.0 after ten; the tolerance
        // absorbs float rounding that builds up over the additions.
        EXPECT_NEAR(c.yaw, 0.2f * n, 1e-5f) << "after update " << n;
    }
    EXPECT_EQ(c.yawRate, 100.0f);
    EXPECT_EQ(c.pitch, 0.0f);
}

TEST(camera, pitchRateIsNotClamped)
{
    camera c;
    c.pitchRate = 100;
    for (int n = 1; n <= 10; n++) {
        c.update();
        EXPECT_NEAR(c.pitch, 0.2f * n, 1e-5f) << "after update " << n;
    }
    EXPECT_GT(c.pitch, halfPi);
    // At 2.0 radians the target is about (0, 0.91, -0.42), behind the eye, and up is about (0,
    // -0.42, -0.91): still perpendicular, but upside down.
    expectVector(c.target, {0, float(std::sin(2.0)), float(std::cos(2.0)), 0}, 1e-5f);
    expectVector(c.up, {0, float(std::cos(2.0)), float(-std::sin(2.0)), 0}, 1e-5f);
    EXPECT_EQ(c.pitchRate, 100.0f);
    EXPECT_EQ(c.yaw, 0.0f);
}

TEST(camera, moveVectorIsTurnedByYaw)
{
    camera c;
    // Three different w values show that update changes only x, y and z and mixes no w between
    // vectors.
    c.eye.w = 3;
    c.target.w = 4;
    c.up.w = 5;
    c.yaw = halfPi;
    c.moveVector = {0, 0, 1, 0};
    for (int n = 1; n <= 3; n++) {
        c.update();
        SCOPED_TRACE(testing::Message() << "after update " << n);
        // The quarter turn sends local +z to world +x, so the eye is at n and the target one unit
        // ahead.
        expectVector(c.eye, {float(n), 0, 0, 3}, 1e-5f);
        expectVector(c.target, {float(n + 1), 0, 0, 4}, 1e-5f);
        expectVector(c.up, {0, 1, 0, 5}, 1e-5f);
    }
    expectVector(c.moveVector, {0, 0, 1, 0});
    EXPECT_EQ(c.yaw, halfPi);
}

}
