// The caption and the on-screen figure lines from plain values: no window,
// no SDL and no GL linked.
#include "viewerText.h"

#include <gtest/gtest.h>

namespace {

// Fills plain fact structs and compares the text made from them with whole expected strings. Small
// helpers build the facts in layers, each taking a copy and returning it changed, so a table row
// can nest them. Caption tests cover grown and loaded landscapes and the work running beside them,
// and figure tests cover each line's rounding, wording and optional parts. Fields a helper does
// not set keep their defaults, and several expectations depend on that.
captionFacts grown(int depth, float decay, float displacement)
{
    captionFacts facts;
    facts.depth = depth;
    facts.decay = decay;
    facts.displacement = displacement;
    return facts;
}

// Decay and displacement are set here too, so the heightmap rows show that the caption leaves them
// out.
captionFacts loaded(const char* name, const char* summary, int depth)
{
    captionFacts facts = grown(depth, 0.5f, 100);
    facts.loadedFrom = name;
    facts.loadedSummary = summary;
    return facts;
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
struct captionCase {
    const char* name;
    captionFacts facts;
    const char* caption;
};

captionFacts with(captionFacts facts, heightField::generatorKind generator, int erosion, bool relief)
{
    facts.generator = generator;
    facts.erosionPasses = erosion;
    facts.relief = relief;
    return facts;
}

// Whether a seed was given is kept apart from its value: a given 0 is named in the caption, while
// 12345 that was not given is left out.
captionFacts seeded(captionFacts facts, bool given, unsigned int seed)
{
    facts.seeded = given;
    facts.seed = seed;
    return facts;
}

class Caption : public testing::TestWithParam<captionCase> {};

TEST_P(Caption, namesWhatTheLandscapeIsMadeOf)
{
    EXPECT_EQ(captionText(GetParam().facts), GetParam().caption);
}

// A heightmap's caption names the file instead of the parameters: the
// generator, the relief look and a seed are left out even when set.
INSTANTIATE_TEST_SUITE_P(
    viewerText, Caption,
    testing::Values(
        captionCase{"plain", grown(4, 0.5f, 100), "fractal-terrain - N 4, decay 0.5, displacement 100"},
        captionCase{"fractionalValues", grown(10, 0.05f, 0), "fractal-terrain - N 10, decay 0.05, displacement 0"},
        captionCase{"diamondSquare", with(grown(4, 0.5f, 100), heightField::diamondSquare, 0, false),
                    "fractal-terrain - N 4, decay 0.5, displacement 100, generator diamond-square"},
        captionCase{"everythingInOrder",
                    seeded(with(grown(5, 0.55f, 110), heightField::diamondSquare, 2, true), true, 7),
                    "fractal-terrain - N 5, decay 0.55, displacement 110, generator diamond-square, "
                    "erosion 2, relief look, seed 7"},
        captionCase{"seedZeroGiven", seeded(grown(4, 0.5f, 100), true, 0),
                    "fractal-terrain - N 4, decay 0.5, displacement 100, seed 0"},
        captionCase{"seedFromTheClockUnnamed", seeded(grown(4, 0.5f, 100), false, 12345),
                    "fractal-terrain - N 4, decay 0.5, displacement 100"},
        captionCase{"heightmap", loaded("hills.png", "", 2), "fractal-terrain - hills.png, N 2"},
        captionCase{"heightmapSummaryAndErosion",
                    seeded(with(loaded("dem.tif", "129 x 129 points", 7), heightField::diamondSquare, 3, true),
                           true, 9),
                    "fractal-terrain - dem.tif, 129 x 129 points, N 7, erosion 3"}),
    [](const testing::TestParamInfo<captionCase>& info) { return info.param.name; });

// What runs beside the view follows the parameters of the landscape shown;
// while the first landscape is made there are none to show, only the work.
TEST(captionText, saysWhatRunsBesideTheView)
{
    captionFacts facts = seeded(grown(10, 0.5f, 100), true, 3);
    facts.working = "Eroding 3/20, 41 %";
    EXPECT_EQ(captionText(facts),
              "fractal-terrain - N 10, decay 0.5, displacement 100, seed 3 - Eroding 3/20, 41 %");
    // Until here the flag had its default, under which the parameters are named. Once it is false,
    // only the program's name and the work remain.
    facts.landscapeShown = false;
    EXPECT_EQ(captionText(facts), "fractal-terrain - Eroding 3/20, 41 %");
    // With an empty summary the depth follows the file name directly, with no stray comma between
    // them.
    facts = loaded("hills.png", "", 9);
    facts.working = "Growing depth 10";
    EXPECT_EQ(captionText(facts), "fractal-terrain - hills.png, N 9 - Growing depth 10");
}

figureFacts figures(pieceKind mode, bool planView)
{
    figureFacts facts;
    facts.framesPerSecond = 59.94;
    facts.millisPerFrame = 3.456;
    facts.triangles = 123456;
    facts.depth = 6;
    facts.mode = mode;
    facts.planView = planView;
    facts.x = -12.5f;
    facts.y = 40;
    facts.z = 7.24f;
    return facts;
}

TEST(figureText, fourLinesWithTheirRoundings)
{
    const std::vector<std::string> expected = {"FPS 59.9  MS 3.46", "TRIANGLES 123456",
                                               "DEPTH 6  SMOOTH  PLAYER VIEW", "X -12.5  Y 40.0  Z 7.2"};
    EXPECT_EQ(figureText(figures(pieceKind::smooth, false)), expected);
}

TEST(figureText, aFifthLineInCapitalsSaysWhatRuns)
{
    figureFacts facts = figures(pieceKind::smooth, false);
    facts.working = "Eroding 3/20, 41 %";
    const std::vector<std::string> lines = figureText(facts);
    ASSERT_EQ(lines.size(), 5u);
    // Only letters change: the digits, slash, comma and percent sign come through as they were.
    EXPECT_EQ(lines[4], "ERODING 3/20, 41 %");
    // The work is added at the end and must leave the first four lines as they are without it.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              figureText(figures(pieceKind::smooth, false)));
}

TEST(figureText, noFramesYetShowZeros)
{
    // Nothing is set, so this also holds the struct's defaults to zero for the rate, the time and
    // the triangles.
    figureFacts facts;
    EXPECT_EQ(figureText(facts)[0], "FPS 0.0  MS 0.00");
    EXPECT_EQ(figureText(facts)[1], "TRIANGLES 0");
}

// From the level of detail's depth on, the bound the frame's triangles were
// chosen by; below it there is none and the line is as before.
TEST(figureText, theTrianglesLineNamesTheBoundWhereThereIsOne)
{
    figureFacts facts = figures(pieceKind::flat, false);
    EXPECT_EQ(figureText(facts)[1], "TRIANGLES 123456");
    // A whole number still shows one decimal, 1.0, and 12.34 below is cut to the same single
    // decimal, 12.3.
    facts.bound = 1;
    EXPECT_EQ(figureText(facts)[1], "TRIANGLES 123456  BOUND 1.0 PX");
    facts.bound = 12.34f;
    EXPECT_EQ(figureText(facts)[1], "TRIANGLES 123456  BOUND 12.3 PX");
}

struct modeCase {
    pieceKind mode;
    bool planView;
    const char* line;
};

TEST(figureText, theModeAndViewLine)
{
    // Smooth appears with both views, so the view's words are shown to change without the mode.
    // The flat kind reads TRIANGLES, not its own name.
    const modeCase cases[] = {
        {pieceKind::smooth, false, "DEPTH 6  SMOOTH  PLAYER VIEW"},
        {pieceKind::outline, false, "DEPTH 6  OUTLINES  PLAYER VIEW"},
        {pieceKind::flat, true, "DEPTH 6  TRIANGLES  PLAN VIEW"},
        {pieceKind::smooth, true, "DEPTH 6  SMOOTH  PLAN VIEW"},
    };
    // Index 2 is the depth, mode and view line, and the 6 in each row comes from figures().
    for (const modeCase& c : cases)
        EXPECT_EQ(figureText(figures(c.mode, c.planView))[2], c.line);
}

}
