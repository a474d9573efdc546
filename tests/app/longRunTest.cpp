// The pawn and the lights stay finite and usable after very long or very
// large inputs: a one-hour stall, millions of small turns, a wrapped tick counter.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "application.h"
#include "headlessApplication.h"

namespace {

bool finite(const vertexVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

float length(const vertexVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The start-up scene's pawn and lights, no window, no GL context.
class LongRun : public headlessApplicationTest {
protected:
    void expectUsableHead()
    {
        vertexVector eye, target, up;
        app.player.getHead(eye, target, up);
        ASSERT_TRUE(finite(eye) && finite(target) && finite(up));
        vertexVector view = target;
        view -= eye;
        // Far from the origin target - eye loses digits: allow a few ulps of the eye.
        float slack = 1e-4f + 4.8e-7f * (std::fabs(eye.x) + std::fabs(eye.z));
        EXPECT_NEAR(length(view), 1.0f, slack);
        EXPECT_NEAR(length(up), 1.0f, 1e-5f);
        EXPECT_NEAR(length(app.player.facing), 1.0f, 1e-5f);
    }
};

TEST_F(LongRun, OneHourStallWithEveryMovementKeyHeldStaysFinite)
{
    const int hour = 60 * 60 * 1000;
    for (SDLKey k : {SDLK_UP, SDLK_z, SDLK_SPACE, SDLK_PAGEUP, SDLK_a, SDLK_w, SDLK_f, SDLK_i})
        states[k] = 1;
    app.player.mouseDX = 300;
    app.player.mouseDY = -300;

    app.updateWorld(hour);

    // 50 units per second for an hour, the diagonal factor applying to the walk.
    EXPECT_FLOAT_EQ(app.player.position.y, 100 + 0.05f * hour);
    EXPECT_FLOAT_EQ(app.player.headPitch, 1.57f);
    for (light& l : app.lights) {
        EXPECT_TRUE(finite(l.position));
        EXPECT_EQ(l.position.w, 1.0f);
    }
    EXPECT_FLOAT_EQ(app.lights[0].position.x, -100 + 0.05f * hour);
    EXPECT_EQ(app.player.mouseDX, 0);
    expectUsableHead();
}

TEST_F(LongRun, TenMillionSmallTurnsKeepTheViewConsistent)
{
    states[SDLK_RIGHT] = 1;
    for (int pass = 0; pass < 10000000; pass++)
        app.updateWorld(1);

    // Yaw is never wrapped: it keeps growing, and facing still follows it.
    EXPECT_GT(app.player.yaw, 1000.0f);
    float yaw = app.player.yaw;
    EXPECT_NEAR(app.player.facing.x, -std::sin(yaw), 1e-6);
    EXPECT_NEAR(app.player.facing.z, std::cos(yaw), 1e-6);
    expectUsableHead();

    // Walking still goes where the pawn faces.
    states[SDLK_RIGHT] = 0;
    states[SDLK_UP] = 1;
    vertexVector before = app.player.position;
    app.updateWorld(1000);
    EXPECT_NEAR(app.player.position.x - before.x, 50 * app.player.facing.x, 1e-2);
    EXPECT_NEAR(app.player.position.z - before.z, 50 * app.player.facing.z, 1e-2);
}

TEST_F(LongRun, TickCounterWrapGivesTheTrueElapsedTime)
{
    const Uint32 beforeWrap = UINT32_MAX - 40;   // 41 ms before the counter wraps
    const Uint32 afterWrap = 59;
    int elapsed = application::elapsedMillis(beforeWrap, afterWrap);
    ASSERT_EQ(elapsed, 100);

    states[SDLK_UP] = 1;
    app.player.teleport(vertexVector(0, 0, 0, 0), 0, 0);
    app.updateWorld(elapsed);
    EXPECT_FLOAT_EQ(app.player.position.z, 5.0f);   // 0.05 units per ms, forward is +z at yaw 0
}

}
