// The parameter keys through the application's key handler, without a window:
// which keys move which parameter, the console line and caption after each
// press, the limits, that decay and displacement reshape the same landscape,
// and the generator key.
#include "application.h"
#include "erosion.h"
#include "grownLandscape.h"
#include "keyEvents.h"
#include "landscapeReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared fixture: googletest builds a new one for each test, so every test starts from the
// landscape of seed 1234 at N 4, decay 0.5 and displacement 100. Expected lines and captions
// throughout are worked out from those start values, and changing the seed or the defaults shifts
// them all.
class ParameterKeys : public testing::Test {
protected:
    application app;

    void SetUp() override
    {
        app.fractal.initFractal(1234);
    }

    // Presses the key; returns what it printed.
    std::string press(SDLKey sym, SDLMod mod = KMOD_NONE)
    {
        // The event goes straight to the key handler, with no SDL queue between. googletest allows
        // one stdout capture at a time, so the capture begun here has to be collected before the
        // next press; nesting two presses in one capture would abort.
        SDL_Event event = keyEvent(sym, mod);
        testing::internal::CaptureStdout();
        app.processKeys(&event.key);
        return testing::internal::GetCapturedStdout();
    }

    // Copies the y of each vertex in storage order. Because it is a copy, a snapshot taken before
    // a press stays valid after it, and comparing two snapshots checks both the number of points
    // and every height exactly, with no tolerance.
    std::vector<float> heights() const
    {
        std::vector<float> h;
        for (std::size_t k = 0; k < app.fractal.vertices.size(); k++)
            h.push_back(app.fractal.vertices.data()[k].y);
        return h;
    }
};

struct keyCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits or underscores.
    const char* name;
    SDLKey key;
    SDLMod mod;
    const char* line;      // the parameter line printed
    const char* caption;
};

// ParameterKeys derives from plain testing::Test, so the parameter interface is mixed in here;
// that gives the tests GetParam() while they keep the fixture's app and helpers.
class ParameterKey : public ParameterKeys, public testing::WithParamInterface<keyCase> {};

TEST_P(ParameterKey, printsTheNewParametersAndShowsThemInTheCaption)
{
    const keyCase& c = GetParam();
    EXPECT_EQ(press(c.key, c.mod), c.line);
    EXPECT_EQ(app.caption(), c.caption);
}

// Several keys share one expected result on purpose: '+' may arrive as equals with or without
// Shift, as its own symbol or from the keypad, and '<' and '>' likewise as comma and period or as
// their own symbols. A handler that drops one variant fails just the case named after it.
INSTANTIATE_TEST_SUITE_P(
    application, ParameterKey,
    testing::Values(
        keyCase{"equals", SDLK_EQUALS, KMOD_NONE, "N: 5,Decay: 0.5, Displacement: 100\n",
                "fractal-terrain - N 5, decay 0.5, displacement 100"},
        keyCase{"shiftEquals", SDLK_EQUALS, KMOD_LSHIFT, "N: 5,Decay: 0.5, Displacement: 100\n",
                "fractal-terrain - N 5, decay 0.5, displacement 100"},
        keyCase{"plus", SDLK_PLUS, KMOD_NONE, "N: 5,Decay: 0.5, Displacement: 100\n",
                "fractal-terrain - N 5, decay 0.5, displacement 100"},
        keyCase{"keypadPlus", SDLK_KP_PLUS, KMOD_NONE, "N: 5,Decay: 0.5, Displacement: 100\n",
                "fractal-terrain - N 5, decay 0.5, displacement 100"},
        keyCase{"minus", SDLK_MINUS, KMOD_NONE, "N: 3,Decay: 0.5, Displacement: 100\n",
                "fractal-terrain - N 3, decay 0.5, displacement 100"},
        keyCase{"keypadMinus", SDLK_KP_MINUS, KMOD_NONE, "N: 3,Decay: 0.5, Displacement: 100\n",
                "fractal-terrain - N 3, decay 0.5, displacement 100"},
        keyCase{"leftBracket", SDLK_LEFTBRACKET, KMOD_NONE, "N: 4,Decay: 0.45, Displacement: 100\n",
                "fractal-terrain - N 4, decay 0.45, displacement 100"},
        keyCase{"rightBracket", SDLK_RIGHTBRACKET, KMOD_NONE, "N: 4,Decay: 0.55, Displacement: 100\n",
                "fractal-terrain - N 4, decay 0.55, displacement 100"},
        keyCase{"comma", SDLK_COMMA, KMOD_NONE, "N: 4,Decay: 0.5, Displacement: 90\n",
                "fractal-terrain - N 4, decay 0.5, displacement 90"},
        keyCase{"shiftComma", SDLK_COMMA, KMOD_LSHIFT, "N: 4,Decay: 0.5, Displacement: 90\n",
                "fractal-terrain - N 4, decay 0.5, displacement 90"},
        keyCase{"less", SDLK_LESS, KMOD_NONE, "N: 4,Decay: 0.5, Displacement: 90\n",
                "fractal-terrain - N 4, decay 0.5, displacement 90"},
        keyCase{"period", SDLK_PERIOD, KMOD_NONE, "N: 4,Decay: 0.5, Displacement: 110\n",
                "fractal-terrain - N 4, decay 0.5, displacement 110"},
        keyCase{"greater", SDLK_GREATER, KMOD_NONE, "N: 4,Decay: 0.5, Displacement: 110\n",
                "fractal-terrain - N 4, decay 0.5, displacement 110"}),
    [](const testing::TestParamInfo<keyCase>& info) { return info.param.name; });

struct limitCase {
    const char* name;
    SDLKey key;
    // Worked from the start values and the step: 4 + 6 = 10 for N, 0.5 + 10 * 0.05 = 1 for decay,
    // 100 + 40 * 10 = 500 for displacement. If a step or default changes, these counts must change
    // too; with too few presses the checked press would still move the parameter.
    int presses;              // enough to reach the limit from the start values
    const char* lastLine;     // what the press at the limit prints
    const char* caption;
};

class ParameterLimit : public ParameterKeys, public testing::WithParamInterface<limitCase> {};

// At a limit a press changes nothing, draws nothing new and says so in one line.
TEST_P(ParameterLimit, aPressAtTheLimitChangesNothingAndSaysSo)
{
    const limitCase& c = GetParam();
    // The output of these presses is dropped; only the one after them is checked.
    for (int k = 0; k < c.presses; k++)
        press(c.key);
    // Taken at the limit, not at the start. For the depth keys, equal heights afterwards also show
    // that no new landscape was grown, since a depth press that takes effect grows one.
    const std::vector<float> before = heights();
    EXPECT_EQ(press(c.key), c.lastLine);
    EXPECT_EQ(heights(), before);
    EXPECT_EQ(app.caption(), c.caption);
}

// The decay rows are the delicate ones: ten steps of 0.05 must land on 1 and nine steps down on
// 0.05, and print as such, although 0.05 has no exact binary form.
INSTANTIATE_TEST_SUITE_P(
    application, ParameterLimit,
    testing::Values(
        limitCase{"depthTen", SDLK_EQUALS, 6, "N is already at its maximum, 10\n",
                  "fractal-terrain - N 10, decay 0.5, displacement 100"},
        limitCase{"depthOne", SDLK_MINUS, 3, "N is already at its minimum, 1\n",
                  "fractal-terrain - N 1, decay 0.5, displacement 100"},
        limitCase{"decayOne", SDLK_RIGHTBRACKET, 10, "Decay is already at its maximum, 1\n",
                  "fractal-terrain - N 4, decay 1, displacement 100"},
        limitCase{"decayFloor", SDLK_LEFTBRACKET, 9, "Decay is already at its minimum, 0.05\n",
                  "fractal-terrain - N 4, decay 0.05, displacement 100"},
        limitCase{"displacementTop", SDLK_PERIOD, 40, "Displacement is already at its maximum, 500\n",
                  "fractal-terrain - N 4, decay 0.5, displacement 500"},
        limitCase{"displacementZero", SDLK_COMMA, 10, "Displacement is already at its minimum, 0\n",
                  "fractal-terrain - N 4, decay 0.5, displacement 0"}),
    [](const testing::TestParamInfo<limitCase>& info) { return info.param.name; });

TEST_F(ParameterKeys, manyDecayPressesPrintWithoutDrift)
{
    // Two up and one down per round: the top is reached and left again many times.
    for (int round = 0; round < 200; round++) {
        // A round gains 0.05 until the ninth ends at 0.95. From then on the first press reaches 1,
        // the second is refused there and the third returns to 0.95, so all later rounds end at
        // the same value.
        press(SDLK_RIGHTBRACKET);
        press(SDLK_RIGHTBRACKET);
        press(SDLK_LEFTBRACKET);
    }
    // Compared with the exact float, so rounding error gathered over 600 presses would show here
    // even where the printed text hides it.
    EXPECT_EQ(app.fractal.decay, 0.95f);
    // Seven presses go from 0.95 to 0.6; the eighth, checked below, must print 0.55.
    for (int k = 0; k < 7; k++)
        press(SDLK_LEFTBRACKET);
    EXPECT_EQ(press(SDLK_LEFTBRACKET), "N: 4,Decay: 0.55, Displacement: 100\n");
}

TEST_F(ParameterKeys, displacementKeysScaleTheSameLandscape)
{
    // Ten steps of 10 double the displacement. Doubling a float is exact, so the heights can be
    // compared with == here; a factor such as 1.1 would bring in rounding.
    const std::vector<float> before = heights();
    for (int k = 0; k < 10; k++)
        press(SDLK_PERIOD);   // 100 -> 200
    const std::vector<float> after = heights();
    // ASSERT stops at the first point that differs instead of reporting one failure per vertex.
    // Displacement leaves N alone, so both snapshots have the same size and one index serves both.
    for (std::size_t k = 0; k < before.size(); k++)
        ASSERT_EQ(after[k], 2 * before[k]) << "point " << k;
}

TEST_F(ParameterKeys, decayKeysReplayTheSameIntegers)
{
    const std::vector<std::uint16_t> drawn = app.fractal.drawnIntegers();
    const std::vector<float> before = heights();
    press(SDLK_RIGHTBRACKET);
    // The same integers with different heights show that decay alone reshaped the landscape. Had
    // the press drawn new ones, the way back to the first heights below would be lost.
    EXPECT_EQ(app.fractal.drawnIntegers(), drawn);
    EXPECT_NE(heights(), before);
    press(SDLK_LEFTBRACKET);
    EXPECT_EQ(heights(), before) << "back to the same decay, back to the same landscape";
}

// Depth keys and Return grow new landscapes; with the same seed, the same
// presses give the same sequence of landscapes.
TEST_F(ParameterKeys, depthKeysGrowNewLandscapesThatFollowFromTheSeed)
{
    const std::vector<std::uint16_t> first = app.fractal.drawnIntegers();
    // N goes 4, 5, 6 and back to 5. The last press grows another landscape at N 5 rather than
    // returning to the earlier one, so the order of presses matters to the replay below.
    press(SDLK_EQUALS);
    press(SDLK_EQUALS);
    EXPECT_EQ(press(SDLK_MINUS), "N: 5,Decay: 0.5, Displacement: 100\n");
    EXPECT_EQ(app.fractal.depth(), 5);
    // A side has 2^N + 1 points: 2^5 + 1 = 33.
    EXPECT_EQ(app.fractal.points(), 33);
    const std::vector<float> afterKeys = heights();

    application again;
    again.fractal.initFractal(1234);
    EXPECT_EQ(again.fractal.drawnIntegers(), first);
    // press() drives only the fixture's app, so the events for the second application are built by
    // hand; zeroing the event leaves no modifier set. The keypad keys stand in for equals and
    // minus, so the replay also shows that the landscape depends on the action and not on which
    // key caused it.
    for (int k = 0; k < 3; k++) {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = k < 2 ? SDLK_KP_PLUS : SDLK_KP_MINUS;
        testing::internal::CaptureStdout();
        again.processKeys(&event.key);
        testing::internal::GetCapturedStdout();
    }
    std::vector<float> replayed;
    for (std::size_t k = 0; k < again.fractal.vertices.size(); k++)
        replayed.push_back(again.fractal.vertices.data()[k].y);
    EXPECT_EQ(replayed, afterKeys);
}

TEST_F(ParameterKeys, returnKeepsTheParameters)
{
    // Moves all three parameters off their defaults first, so a Return that reset any of them
    // would show in the printed line.
    press(SDLK_EQUALS);
    press(SDLK_RIGHTBRACKET);
    press(SDLK_PERIOD);
    const std::vector<float> before = heights();
    EXPECT_EQ(press(SDLK_RETURN), "N: 5,Decay: 0.55, Displacement: 110\n");
    EXPECT_NE(heights(), before);
}

// A heightmap file's landscape has no integers to replay: the keys keep it.
class LoadedLandscapeKeys : public ParameterKeys {
protected:
    // The heights as loaded, at displacement 100; the tests measure each scaled landscape against
    // them.
    std::vector<float> file;

    // Replaces the base SetUp without calling it, so the app's first landscape is the loaded one
    // and no grown landscape comes before it.
    void SetUp() override
    {
        heightmap loaded;
        loaded.depth = 2;
        // Depth 2 needs (2^2 + 1)^2 = 25 heights. The pattern runs from -4 to 6 * 3.25 - 4 = 15.5,
        // with both signs, and each value is exact in a float, so it can be compared with ==.
        for (int k = 0; k < 25; k++)
            loaded.heights.push_back(float(k % 7) * 3.25f - 4.0f);
        file = loaded.heights;
        landscapeRecipe recipe = grownRecipe(1234);
        recipe.heightmap = "hills.png";
        landscapeFile read;
        read.contents.grid = loaded;
        app.fractal.initFractal(recipe, read);
    }

    // The factor is displacement / 100: 110 gives 1.1f. The multiplication is done in float,
    // because the result is compared exactly with the app's heights.
    std::vector<float> scaledFile(float factor) const
    {
        std::vector<float> h(file);
        for (float& v : h)
            v *= factor;
        return h;
    }
};

TEST_F(LoadedLandscapeKeys, decayChangesNothingAndSaysWhy)
{
    // Both directions are tried from 0.5, where neither is at a limit, so the refusal comes from
    // the landscape being loaded and not from the range of decay.
    EXPECT_EQ(press(SDLK_RIGHTBRACKET), "Decay applies to grown landscapes only: press Return to grow one\n");
    EXPECT_EQ(press(SDLK_LEFTBRACKET), "Decay applies to grown landscapes only: press Return to grow one\n");
    EXPECT_EQ(heights(), file);
    EXPECT_EQ(app.fractal.decay, 0.5f);
    EXPECT_EQ(app.caption(), "fractal-terrain - hills.png, N 2");
}

TEST_F(LoadedLandscapeKeys, displacementScalesTheFilesHeightsAndComesBackExactly)
{
    EXPECT_EQ(press(SDLK_PERIOD), "N: 2,Decay: 0.5, Displacement: 110\n");
    EXPECT_EQ(heights(), scaledFile(1.1f));
    EXPECT_EQ(app.caption(), "fractal-terrain - hills.png, N 2");
    for (int k = 0; k < 11; k++)
        press(SDLK_COMMA);   // 110 -> 0: flat
    // Negative heights times zero give -0.0f, which compares equal to 0.0f, so the flat check
    // holds for them too.
    EXPECT_EQ(heights(), std::vector<float>(25, 0.0f));
    // At displacement 0 every height is zero, so scaling the current heights could not bring them
    // back. An exact return to the file needs the unscaled heights to be kept apart.
    for (int k = 0; k < 10; k++)
        press(SDLK_PERIOD);   // back to 100
    EXPECT_EQ(heights(), file) << "the file's own heights again, not a random landscape";
    EXPECT_EQ(app.fractal.loadedFrom(), "hills.png");
}

// M cycles midpoint, diamond-square, endless, each time a new landscape of
// that generator named on the console and, when not midpoint, in the
// caption; the decay key then reshapes it with its own integers.
TEST_F(ParameterKeys, generatorKeySwitchesAndGrowsANewLandscape)
{
    EXPECT_EQ(app.fractal.knownSeed(), 1234u);
    const std::vector<float> before = heights();
    EXPECT_EQ(press(SDLK_m), "Generator: diamond-square\nN: 4,Decay: 0.5, Displacement: 100\n");
    EXPECT_EQ(app.fractal.land().generator, heightField::diamondSquare);
    // At N 4 the grid is 17 by 17, which makes 289 - 4 = 285 integers. The counts differ between
    // generators, so this also shows that the switch drew a fresh set.
    EXPECT_EQ(app.fractal.drawnIntegers().size(), 17u * 17u - 4u);
    EXPECT_NE(heights(), before);
    EXPECT_EQ(app.caption(), "fractal-terrain - N 4, decay 0.5, displacement 100, generator diamond-square");
    EXPECT_FALSE(app.fractal.knownSeed().has_value()) << "the seed's first landscape is gone";

    // Taken after the switch: one decay step up and one down must replay this generator's
    // integers, not those of the midpoint landscape before it.
    const std::vector<std::uint16_t> drawn = app.fractal.drawnIntegers();
    const std::vector<float> grown = heights();
    press(SDLK_RIGHTBRACKET);
    press(SDLK_LEFTBRACKET);
    EXPECT_EQ(app.fractal.drawnIntegers(), drawn);
    EXPECT_EQ(heights(), grown);

    EXPECT_EQ(press(SDLK_m), "Generator: endless\nN: 4,Decay: 0.5, Displacement: 100\n");
    EXPECT_EQ(app.fractal.land().generator, heightField::endless);
    EXPECT_EQ(app.fractal.drawnIntegers().size(), 2u);
    EXPECT_EQ(app.caption(), "fractal-terrain - N 4, decay 0.5, displacement 100, generator endless");
    // ASSERT, because the next line dereferences world() and must not run without one.
    ASSERT_TRUE(app.fractal.land().world());
    // Grows the tile separately from the world the app holds and compares it with the app's
    // heights. The tile uses the same depth, 4; its heights are copied into a std::vector so that
    // the two sides have the same type.
    endlessGrowth tile(*app.fractal.land().world(), 4, 0, 0, 16);
    tile.growTo(4);
    const mappedVector<float> tileHeights = tile.heights();
    EXPECT_EQ(heights(), std::vector<float>(tileHeights.begin(), tileHeights.end())) << "tile (0, 0) of the world drawn";
    const std::vector<float> world = heights();
    press(SDLK_PERIOD);
    EXPECT_NE(heights(), world);
    press(SDLK_COMMA);
    EXPECT_EQ(heights(), world) << "the displacement keys reshape the same world";

    // The third press wraps round to the first generator. The heights are not compared with the
    // first landscape, since this is a newly drawn one.
    EXPECT_EQ(press(SDLK_m), "Generator: midpoint\nN: 4,Decay: 0.5, Displacement: 100\n");
    EXPECT_EQ(app.fractal.land().generator, heightField::midpoint);
    EXPECT_EQ(app.fractal.drawnIntegers().size(), 425u);
    EXPECT_EQ(app.caption(), "fractal-terrain - N 4, decay 0.5, displacement 100");
}

// On an endless world R and Shift+R say in one line that erosion needs a
// bounded landscape and change nothing; passes kept from before are not
// shown for it, and apply again to the next bounded landscape.
TEST_F(ParameterKeys, erosionKeysLeaveAnEndlessWorldAsGrown)
{
    // One pass is set while the landscape is still bounded, then two M presses go through
    // diamond-square to endless. The line printed there leaves the pass out, and it shows up again
    // as Erosion: 1 once M reaches midpoint.
    press(SDLK_r);
    press(SDLK_m);
    EXPECT_EQ(press(SDLK_m), "Generator: endless\nN: 4,Decay: 0.5, Displacement: 100\n");
    const std::vector<float> grown = heights();
    const std::string refused = "Erosion needs a bounded landscape: the endless world is left as grown\n";
    EXPECT_EQ(press(SDLK_r), refused);
    EXPECT_EQ(press(SDLK_r, KMOD_LSHIFT), refused);
    EXPECT_EQ(heights(), grown);
    EXPECT_EQ(app.caption(), "fractal-terrain - N 4, decay 0.5, displacement 100, generator endless");
    EXPECT_EQ(press(SDLK_m), "Generator: midpoint\nN: 4,Decay: 0.5, Displacement: 100, Erosion: 1\n");
}

// R adds an erosion pass and Shift+R removes one, like the other parameter keys.
TEST_F(ParameterKeys, erosionKeysAddAndRemovePassesExactly)
{
    const std::vector<float> uneroded = heights();
    // The start value is 0 passes, so the first removal already meets the limit. At 0 neither the
    // parameter line nor the caption mentions erosion.
    EXPECT_EQ(press(SDLK_r, KMOD_LSHIFT), "Erosion is already at its minimum, 0\n");
    EXPECT_EQ(app.caption(), "fractal-terrain - N 4, decay 0.5, displacement 100");

    EXPECT_EQ(press(SDLK_r), "N: 4,Decay: 0.5, Displacement: 100, Erosion: 1\n");
    const std::vector<float> onePass = heights();
    EXPECT_NE(onePass, uneroded);
    EXPECT_EQ(press(SDLK_r), "N: 4,Decay: 0.5, Displacement: 100, Erosion: 2\n");
    EXPECT_EQ(app.caption(), "fractal-terrain - N 4, decay 0.5, displacement 100, erosion 2");

    // Right Shift here and left Shift below, so both have to count as Shift. Each removal must
    // give back the earlier heights exactly, which is why the one-pass and the uneroded landscapes
    // were kept.
    EXPECT_EQ(press(SDLK_r, KMOD_RSHIFT), "N: 4,Decay: 0.5, Displacement: 100, Erosion: 1\n");
    EXPECT_EQ(heights(), onePass);
    EXPECT_EQ(press(SDLK_r, KMOD_LSHIFT), "N: 4,Decay: 0.5, Displacement: 100\n");
    EXPECT_EQ(heights(), uneroded);
    EXPECT_EQ(app.caption(), "fractal-terrain - N 4, decay 0.5, displacement 100");
}

TEST_F(ParameterKeys, erosionStopsAtItsMaximum)
{
    landscapeRecipe recipe = grownRecipe(1234);
    // Starts at the maximum through the recipe instead of pressing R once per pass. This second
    // initFractal replaces the landscape made by SetUp.
    recipe.erosion = erosion::maxPasses;
    app.fractal.initFractal(recipe);
    const std::vector<float> before = heights();
    EXPECT_EQ(press(SDLK_r), "Erosion is already at its maximum, 50\n");
    EXPECT_EQ(heights(), before);
}

// The passes are a parameter: reshaping regrows and erodes again, new landscapes keep them.
TEST_F(ParameterKeys, reshapingAndNewLandscapesKeepTheErosion)
{
    press(SDLK_r);
    const std::vector<float> eroded = heights();
    EXPECT_EQ(press(SDLK_RIGHTBRACKET), "N: 4,Decay: 0.55, Displacement: 100, Erosion: 1\n");
    press(SDLK_LEFTBRACKET);
    EXPECT_EQ(heights(), eroded) << "the same decay and passes, the same landscape";

    // Return keeps N and the + key changes it; both grow a new landscape, and the pass must
    // survive each.
    EXPECT_EQ(press(SDLK_RETURN), "N: 4,Decay: 0.5, Displacement: 100, Erosion: 1\n");
    EXPECT_EQ(press(SDLK_EQUALS), "N: 5,Decay: 0.5, Displacement: 100, Erosion: 1\n");
    EXPECT_EQ(app.fractal.land().erosionPasses, 1);
    EXPECT_EQ(app.caption(), "fractal-terrain - N 5, decay 0.5, displacement 100, erosion 1");
}

// What start-up prints of its first landscape: the key help, then the
// parameter line of a grown landscape or the line of the file loaded.
struct firstLandscapeCase {
    const char* name;
    const char* heightmap;   // empty: grown from the seed
    int erosion;
    const char* line;
};

// Needs no application or key presses, so it takes its parameter from TestWithParam directly
// rather than from the ParameterKeys fixture.
class FirstLandscapeLines : public testing::TestWithParam<firstLandscapeCase> {};

TEST_P(FirstLandscapeLines, followTheKeyHelp)
{
    const firstLandscapeCase& c = GetParam();
    landscapeRecipe recipe = grownRecipe(1234);
    recipe.heightmap = c.heightmap;
    recipe.erosion = c.erosion;
    std::vector<float> hills;
    for (int k = 0; k < 25; k++)
        hills.push_back(float(k % 7) * 3.25f - 4.0f);
    // Passed in every case, even the grown ones; an empty recipe.heightmap is what makes the
    // landscape grown, and the file's heights must then leave no trace in the line.
    const landscapeFile file = heightsFile(2, hills);
    cFractal fractal;
    // Captured apart from printFirstLandscape, so that a line printed while the landscape is being
    // built is not mistaken for part of the start-up text.
    testing::internal::CaptureStdout();
    fractal.initFractal(recipe, file);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the landscape itself says nothing";
    testing::internal::CaptureStdout();
    printFirstLandscape(recipe, file, fractal);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Press +/- to change number of points.\n"
                                                                  "Press [/] to change decay.\n"
                                                                  "Press </> to change the max displacement.\n"
                                                                  "Press return to redraw\n"
                                                                  "\n") +
                                                          c.line);
}

// The loaded row reports N 2, the depth of the 25 heights, and their range: k % 7 = 0 gives -4 and
// k % 7 = 6 gives 15.5.
INSTANTIATE_TEST_SUITE_P(
    table, FirstLandscapeLines,
    testing::Values(firstLandscapeCase{"grown", "", 0, "N: 4,Decay: 0.5, Displacement: 100\n"},
                    firstLandscapeCase{"grownEroded", "", 2, "N: 4,Decay: 0.5, Displacement: 100, Erosion: 2\n"},
                    firstLandscapeCase{"loaded", "hills.png", 0, "Loaded hills.png: N: 2, heights from -4 to 15.5\n"}),
    [](const testing::TestParamInfo<firstLandscapeCase>& info) { return std::string(info.param.name); });
}
