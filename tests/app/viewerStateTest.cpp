// The viewer's own state behind the pacing and the on-screen figures, without
// a window: when the loop may idle, and what the figures say.
#include "application.h"
#include "grownLandscape.h"
#include "headlessApplication.h"
#include "keyEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the application through key states and key presses and reads back its answers. Held keys
// are set straight in the states array and decide whether something moves, while F1, F2, F4, Tab
// and V go in as presses that change what is shown. Tests of the figures rely on the pawn position
// set here, and the legend tests add a landscape of a chosen depth.
class ViewerState : public headlessApplicationTest {
protected:
    void SetUp() override
    {
        headlessApplicationTest::SetUp();
        app.player.teleport(vertexVector(-12.5f, 40, 7.25f, 0), 0, 0);
    }
};

TEST_F(ViewerState, nothingHeldMeansNothingMoves)
{
    EXPECT_FALSE(app.somethingMoves());
}

// Keys that only change what other keys do, or nothing at all, let the loop idle.
TEST_F(ViewerState, onlyKeysThatActWhileHeldKeepTheLoopDrawing)
{
    const SDLKey acting[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_PAGEUP, SDLK_PAGEDOWN,
                             SDLK_z, SDLK_x, SDLK_SPACE, SDLK_c, SDLK_a, SDLK_d, SDLK_w, SDLK_s,
                             SDLK_f, SDLK_h, SDLK_t, SDLK_g, SDLK_j, SDLK_l, SDLK_i, SDLK_k};
    // Each key is let go before the next is tried, so an answer rests on that key alone.
    for (SDLKey key : acting) {
        states[key] = 1;
        EXPECT_TRUE(app.somethingMoves()) << SDL_GetKeyName(key);
        states[key] = 0;
    }
    const SDLKey idle[] = {SDLK_LALT, SDLK_RALT, SDLK_LSHIFT, SDLK_q, SDLK_TAB, SDLK_F4};
    for (SDLKey key : idle) {
        states[key] = 1;
        EXPECT_FALSE(app.somethingMoves()) << SDL_GetKeyName(key);
        states[key] = 0;
    }
}

TEST_F(ViewerState, f4TogglesTheFigures)
{
    EXPECT_FALSE(app.showFigures);
    press(SDLK_F4);
    EXPECT_TRUE(app.showFigures);
    press(SDLK_F4);
    EXPECT_FALSE(app.showFigures);
}

TEST_F(ViewerState, figuresFollowTheModeTheViewAndThePawn)
{
    std::vector<std::string> lines = app.figureLines();
    ASSERT_EQ(lines.size(), 4u);
    // A find at position 0 means the line starts with the label. The numbers after it depend on
    // timing, so they are left unchecked.
    EXPECT_EQ(lines[0].rfind("FPS ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("  MS "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("TRIANGLES ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "DEPTH " + std::to_string(app.fractal.depth()) + "  SMOOTH  PLAYER VIEW");
    // 7.25 lies exactly halfway between two one-digit results and rounds to the even digit, 7.2.
    EXPECT_EQ(lines[3], "X -12.5  Y 40.0  Z 7.2");

    press(SDLK_F2);
    press(SDLK_TAB);
    EXPECT_EQ(app.figureLines()[2], "DEPTH " + std::to_string(app.fractal.depth()) + "  TRIANGLES  PLAN VIEW");
    press(SDLK_F1);
    // F1 is pressed while F2's change still stands, so outlines must win over triangles.
    EXPECT_NE(app.figureLines()[2].find("  OUTLINES  "), std::string::npos);
}

// V explains its colours when it shows them, and says where levels begin on
// a landscape drawn whole; switching it off says nothing.
struct legendCase {
    // One row of the table: printed holds only what follows the legend, and is empty where nothing
    // does.
    const char* name;
    int depth;
    const char* printed;
};

// ViewerState is already a gtest fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class LevelLegend : public ViewerState, public testing::WithParamInterface<legendCase> {};

const char* const legend =
    "Level of detail: red full, yellow 1/2, green 1/4, cyan 1/8, blue 1/16\n";

TEST_P(LevelLegend, vOnPrintsTheLegendAndVOffNothing)
{
    const legendCase& c = GetParam();
    // Made before the capture begins, so that output from making the landscape cannot mix with the
    // legend.
    app.fractal.initFractal(grownRecipe(77, c.depth));

    testing::internal::CaptureStdout();
    press(SDLK_v);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(legend) + c.printed);
    EXPECT_TRUE(app.fractal.drawing.showLod);
    testing::internal::CaptureStdout();
    press(SDLK_v);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(app.fractal.drawing.showLod);
}

// Depths 6 and 7 stand on either side of the threshold: 6 still gets the extra line, 7 does not.
INSTANTIATE_TEST_SUITE_P(
    table, LevelLegend,
    testing::Values(legendCase{"depth4", 4, "Level of detail starts at depth 7 (N is 4 now)\n"},
                    legendCase{"depth6", 6, "Level of detail starts at depth 7 (N is 6 now)\n"},
                    legendCase{"depth7", 7, ""},
                    legendCase{"depth8", 8, ""}),
    [](const testing::TestParamInfo<legendCase>& info) { return std::string(info.param.name); });

}
