// The command-line parser: every option's good and bad values, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erosion.h"
#include "heightField.h"
#include "commandLine.h"

namespace {
// Hands parseOptions the argument list a real main would get, from the options alone. The list is
// taken by value because the program's name is put into it. Its array ends at the last argument
// with no null pointer after it, so the parser has to stop by the count: for {"--seed"} the count
// is 2, and looking for the missing value at index 2 would read past the vector.
parsedOptions parse(std::vector<const char*> args)
{
    // Index 0 is the program's name, as in main. Without it the parser would take the first option
    // under test for the name and skip it.
    args.insert(args.begin(), "fractal-terrain");
    return parseOptions(int(args.size()), args.data());
}

// The defaults the viewer starts from. With no frame count and no screenshot nothing bounds the
// run, so finite() is false; seeded stays false so that the caller can tell that no seed was
// given.
TEST(options, noArgumentsMeanTheEndlessViewerSeededFromTheTime)
{
    // An empty list still reaches the parser with a count of 1, the program's name.
    parsedOptions p = parse({});
    // A failed parse ends the test here with the parser's message, so the checks below never judge
    // the values of a refused command line.
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_FALSE(p.values.help);
    EXPECT_FALSE(p.values.version);
    EXPECT_FALSE(p.values.seeded);
    EXPECT_EQ(p.values.frames, 0);
    EXPECT_TRUE(p.values.screenshot.empty());
    EXPECT_EQ(p.values.mouseSensitivity, 1.0);
    EXPECT_FALSE(p.values.finite());
}

// One accepted command line and the values expected from it. A field whose option is absent from
// args holds that option's default, so each row also checks that the other options were left
// alone.
struct goodCase {
    std::vector<const char*> args;
    // seeded is kept apart from seed because the number alone can't tell: no --seed and --seed 0
    // both leave 0 in seed, and only seeded differs.
    bool help, version, seeded;
    unsigned int seed;
    int frames;
    std::string screenshot;
};

// Carries no state of its own: googletest needs a named fixture to tie the TEST_P body to its
// tables.
class goodOptions : public testing::TestWithParam<goodCase> {};

// Runs once per row and compares every field of the row, including the ones its command line
// doesn't mention.
TEST_P(goodOptions, giveTheirValues)
{
    const goodCase& c = GetParam();
    parsedOptions p = parse(c.args);
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.values.help, c.help);
    EXPECT_EQ(p.values.version, c.version);
    EXPECT_EQ(p.values.seeded, c.seeded);
    EXPECT_EQ(p.values.seed, c.seed);
    EXPECT_EQ(p.values.frames, c.frames);
    EXPECT_EQ(p.values.screenshot, c.screenshot);
}

// Both spellings, "--seed 42" and "--seed=42", must give the same result, and a value after =
// keeps its spaces. The large numbers are the limits themselves: 4294967295 is 2^32 - 1, the last
// 32-bit unsigned value, and 2147483647 is 2^31 - 1, the last int. Leading zeros are allowed, 007
// being 7. The last row shows that --help doesn't stop the parser: --version after it is still
// read.
INSTANTIATE_TEST_SUITE_P(
    table, goodOptions,
    testing::Values(
        goodCase{{"--help"}, true, false, false, 0, 0, ""},
        goodCase{{"-h"}, true, false, false, 0, 0, ""},
        goodCase{{"--version"}, false, true, false, 0, 0, ""},
        goodCase{{"--seed", "42"}, false, false, true, 42, 0, ""},
        goodCase{{"--seed=42"}, false, false, true, 42, 0, ""},
        goodCase{{"--seed", "0"}, false, false, true, 0, 0, ""},
        goodCase{{"--seed", "4294967295"}, false, false, true, 4294967295u, 0, ""},
        goodCase{{"--seed", "007"}, false, false, true, 7, 0, ""},
        goodCase{{"--frames", "1"}, false, false, false, 0, 1, ""},
        goodCase{{"--frames", "2147483647"}, false, false, false, 0, 2147483647, ""},
        goodCase{{"--screenshot", "out.png"}, false, false, false, 0, 0, "out.png"},
        goodCase{{"--screenshot=dir/a b.png"}, false, false, false, 0, 0, "dir/a b.png"},
        goodCase{{"--frames", "5", "--seed", "9", "--screenshot", "x.png"}, false, false, true, 9, 5,
                 "x.png"},
        goodCase{{"--help", "--version"}, true, true, false, 0, 0, ""}));

// One refused command line and the complete message it must give.
struct badCase {
    std::vector<const char*> args;
    std::string error;
};

// Shared by all the tables of refused command lines below. A new table needs a prefix not yet used
// with this fixture, such as generation or files; the same prefix with another fixture does not
// clash.
class badOptions : public testing::TestWithParam<badCase> {};

// The message is compared whole, not searched for a word, so any change of wording in the parser
// has to be made in these tables too. The check for a newline holds the rule on its own, even if a
// row's expected text were given one by mistake.
TEST_P(badOptions, areRejectedWithAOneLineMessageNamingThem)
{
    const badCase& c = GetParam();
    parsedOptions p = parse(c.args);
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error, c.error);
    EXPECT_EQ(p.error.find('\n'), std::string::npos);
}

// The ends of the messages, written out by hand rather than built from the program's constants: a
// limit that changes by accident then fails a row here.
const std::string seedRange = "a whole number from 0 to 4294967295";
const std::string framesRange = "a whole number from 1 to 2147483647";
const std::string pngName = "a file name ending in .png";
const std::string sensitivityRange = "a number from 0.01 to 100";

// Rows that look alike but differ: --bogus=3 is named without its value, while -h=1 is named
// whole, since a short option isn't split at the =. -h then --help counts as one option given
// twice. "--" is no end-of-options mark. 4294967296 must not wrap to 0, and the 23-digit number
// must not be cut to fit. "+1", " 1" and "12abc" are what a lenient C conversion would let
// through. 1e1 would be 10, inside the sensitivity's range, but the exponent form itself is
// refused.
INSTANTIATE_TEST_SUITE_P(
    table, badOptions,
    testing::Values(
        badCase{{"--bogus"}, "unknown option '--bogus'"},
        badCase{{"--bogus=3"}, "unknown option '--bogus'"},
        badCase{{"-x"}, "unknown option '-x'"},
        badCase{{"-h=1"}, "unknown option '-h=1'"},
        badCase{{"-h", "--help"}, "--help given more than once"},
        badCase{{"--"}, "unknown option '--'"},
        badCase{{"terrain"}, "unexpected argument 'terrain'"},
        badCase{{"-"}, "unexpected argument '-'"},
        badCase{{"--help=yes"}, "--help takes no value"},
        badCase{{"--seed"}, "--seed needs a value"},
        badCase{{"--seed", ""}, "bad value '' for --seed: expected " + seedRange},
        badCase{{"--seed", "-1"}, "bad value '-1' for --seed: expected " + seedRange},
        badCase{{"--seed", "+1"}, "bad value '+1' for --seed: expected " + seedRange},
        badCase{{"--seed", "4294967296"}, "bad value '4294967296' for --seed: expected " + seedRange},
        badCase{{"--seed", "99999999999999999999999"},
                "bad value '99999999999999999999999' for --seed: expected " + seedRange},
        badCase{{"--seed", "12abc"}, "bad value '12abc' for --seed: expected " + seedRange},
        badCase{{"--seed", " 1"}, "bad value ' 1' for --seed: expected " + seedRange},
        badCase{{"--seed", "1", "--seed", "2"}, "--seed given more than once"},
        badCase{{"--frames"}, "--frames needs a value"},
        badCase{{"--frames", "0"}, "bad value '0' for --frames: expected " + framesRange},
        badCase{{"--frames", "-3"}, "bad value '-3' for --frames: expected " + framesRange},
        badCase{{"--frames", "2147483648"}, "bad value '2147483648' for --frames: expected " + framesRange},
        badCase{{"--frames", "1.5"}, "bad value '1.5' for --frames: expected " + framesRange},
        badCase{{"--screenshot"}, "--screenshot needs a value"},
        badCase{{"--screenshot", "shot.jpg"}, "bad value 'shot.jpg' for --screenshot: expected " + pngName},
        badCase{{"--screenshot", ".png"}, "bad value '.png' for --screenshot: expected " + pngName},
        badCase{{"--screenshot", "dir/.png"}, "bad value 'dir/.png' for --screenshot: expected " + pngName},
        badCase{{"--screenshot="}, "bad value '' for --screenshot: expected " + pngName},
        badCase{{"--mouse-sensitivity"}, "--mouse-sensitivity needs a value"},
        badCase{{"--mouse-sensitivity", "1", "--mouse-sensitivity=2"}, "--mouse-sensitivity given more than once"},
        badCase{{"--mouse-sensitivity", "0"}, "bad value '0' for --mouse-sensitivity: expected " + sensitivityRange},
        badCase{{"--mouse-sensitivity", "0.009"},
                "bad value '0.009' for --mouse-sensitivity: expected " + sensitivityRange},
        badCase{{"--mouse-sensitivity", "100.5"},
                "bad value '100.5' for --mouse-sensitivity: expected " + sensitivityRange},
        badCase{{"--mouse-sensitivity", "-1"}, "bad value '-1' for --mouse-sensitivity: expected " + sensitivityRange},
        badCase{{"--mouse-sensitivity", "1e1"}, "bad value '1e1' for --mouse-sensitivity: expected " + sensitivityRange},
        badCase{{"--mouse-sensitivity", "1,5"}, "bad value '1,5' for --mouse-sensitivity: expected " + sensitivityRange},
        badCase{{"--mouse-sensitivity", "1.2.3"},
                "bad value '1.2.3' for --mouse-sensitivity: expected " + sensitivityRange},
        badCase{{"--mouse-sensitivity", "."}, "bad value '.' for --mouse-sensitivity: expected " + sensitivityRange},
        badCase{{"--mouse-sensitivity", "inf"}, "bad value 'inf' for --mouse-sensitivity: expected " + sensitivityRange},
        badCase{{"--mouse-sensitivity="}, "bad value '' for --mouse-sensitivity: expected " + sensitivityRange},
        // The first problem is the one reported, even after a good --help.
        badCase{{"--help", "--bogus"}, "unknown option '--bogus'"},
        badCase{{"--frames", "x", "--bogus"}, "bad value 'x' for --frames: expected " + framesRange}));

// An option that needs a value takes the next argument whatever it looks like. Here --seed takes
// "--frames" and fails on it, so the message is about the seed; neither a missing value nor the
// stray 3 is reported.
TEST(options, aValueIsTakenEvenWhenItLooksLikeAnOption)
{
    // Reading stops at the first problem, so the 3, which would be an unexpected argument by
    // itself, never gets a message.
    parsedOptions p = parse({"--seed", "--frames", "3"});
    EXPECT_EQ(p.error, "bad value '--frames' for --seed: expected " + seedRange);
}

// Frame count and screenshot as the options hold them, with the run length that follows: whether
// the run ends by itself and after how many passes.
struct runCase {
    int frames;
    std::string screenshot;
    bool finite;
    // Compared only when finite is true; the endless row's 0 is a filler.
    int passes;
};

// A fixture of its own, since these rows set the fields directly and go through no command line.
class runLength : public testing::TestWithParam<runCase> {};

// A screenshot alone ends after the first frame; with --frames, after the last.
TEST_P(runLength, followsFramesAndScreenshot)
{
    // Built without the parser, so a failure here lies in finite() or passes() and not in the
    // reading of arguments.
    options o;
    o.frames = GetParam().frames;
    o.screenshot = GetParam().screenshot;
    EXPECT_EQ(o.finite(), GetParam().finite);
    // The number of passes is asked only of a run that ends; for an endless one no value is laid
    // down.
    if (o.finite()) {
        EXPECT_EQ(o.passes(), GetParam().passes);
    }
}

// All four combinations of the two fields. A frame count of 0 stands for none given, so {0,
// "a.png"} gives 1 pass, the one the screenshot needs, while {4, "a.png"} gives 4: the frame count
// wins and the screenshot doesn't shorten the run.
INSTANTIATE_TEST_SUITE_P(table, runLength,
                         testing::Values(runCase{0, "", false, 0}, runCase{3, "", true, 3},
                                         runCase{0, "a.png", true, 1}, runCase{4, "a.png", true, 4}));

// Accepted spellings of a decimal number and their exact values; the refused ones are rows of
// badOptions.
TEST(options, mouseSensitivityTakesADecimalFactorWithinItsRange)
{
    struct Case {
        const char* text;
        double value;
    };
    // Digits may be missing on one side of the point, as in .5 and 2., but not on both: "." is
    // refused in the table above. 0.01 and 100 are the limits and belong to the range.
    const Case cases[] = {{"1", 1}, {"0.5", 0.5}, {".5", 0.5}, {"2.", 2}, {"0.01", 0.01},
                          {"100", 100}, {"100.0", 100}, {"007.250", 7.25}};
    for (const Case& c : cases) {
        parsedOptions p = parse({"--mouse-sensitivity", c.text});
        ASSERT_TRUE(p.ok()) << c.text << ": " << p.error;
        // Exact comparison is meant: the text 0.01 must become the same double as the literal
        // 0.01, so a conversion that goes through float would fail here.
        EXPECT_EQ(p.values.mouseSensitivity, c.value) << c.text;
        // The sensitivity must not turn the endless viewer into a run that ends.
        EXPECT_FALSE(p.values.finite());
    }
    // The two ways of giving a value mixed on one command line: the = form must use up only its
    // own argument, or --seed would be lost or misread.
    parsedOptions inlineValue = parse({"--mouse-sensitivity=3", "--seed", "4"});
    ASSERT_TRUE(inlineValue.ok()) << inlineValue.error;
    EXPECT_EQ(inlineValue.values.mouseSensitivity, 3.0);
    EXPECT_EQ(inlineValue.values.seed, 4u);
}

// Looks for each option in the help together with its placeholder, so renaming N in "--frames N"
// fails as much as dropping the option. An option added to the parser has to be added to this list
// by hand; nothing here finds it by itself.
TEST(options, usageNamesEveryOptionAndEndsInANewline)
{
    std::string usage = usageText();
    for (const char* name : {"--seed N", "--frames N", "--screenshot FILE.png", "--mouse-sensitivity X",
                             "--depth N", "--decay D", "--displacement D", "--help", "--version", "F12",
                             "--export-heightmap FILE", "--export-mesh FILE.obj", "--heightmap FILE.png",
                             "--height-range LOW:HIGH", "E the landscape", "--generator G", "M switches",
                             "--size WxH", "--max-fps N", "-h, --help", "--window X0,Y0,SIZE",
                             "--vertical-exaggeration X", "GeoTIFF", "--frame-budget MS",
                             "--pixel-error PX", "--frame-log FILE", "--view-log FILE", "--quiet"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    // A search backwards from position 0 can match only at position 0, so this asks whether the
    // text begins with the words; anything else gives npos.
    EXPECT_EQ(usage.rfind("Usage: fractal-terrain", 0), 0u);
    EXPECT_EQ(usage.back(), '\n');
}

// The whole output is compared: the program's name, one space, the version and a single newline.
// EXPECTED_VERSION must be something a std::string can append, such as a string literal.
TEST(options, versionComesFromTheBuild)
{
    EXPECT_EQ(versionText(), std::string("fractal-terrain ") + EXPECTED_VERSION + "\n");
}

// The generation parameters: depth, decay and displacement, within the keys' ranges.
struct generationCase {
    // The three expected values follow the arguments; where an option isn't given the row repeats
    // its default: depth 4, decay 0.5, displacement 100.
    std::vector<const char*> args;
    int depth;
    float decay;
    float displacement;
};

// Accepted values only; the refused ones go to badOptions under the prefix generation.
class generationOptions : public testing::TestWithParam<generationCase> {};

// Every row checks all three parameters, so an option that writes into its neighbour's field is
// caught.
TEST_P(generationOptions, giveTheirValues)
{
    const generationCase& c = GetParam();
    parsedOptions p = parse(c.args);
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.values.depth, c.depth);
    // Equality of floats, not nearness: the parsed text has to round to the same float as the
    // literal in the row, 0.55 to 0.55f for example.
    EXPECT_EQ(p.values.decay, c.decay);
    EXPECT_EQ(p.values.displacement, c.displacement);
}

// The empty row fixes the defaults. The limits are taken as good values: 1 and 10 for the depth,
// 0.05 and 1 for the decay, 0 and 500 for the displacement. The last row gives all three at once.
INSTANTIATE_TEST_SUITE_P(
    table, generationOptions,
    testing::Values(generationCase{{}, 4, 0.5f, 100.0f},
                    generationCase{{"--depth", "1"}, 1, 0.5f, 100.0f},
                    generationCase{{"--depth=10"}, 10, 0.5f, 100.0f},
                    generationCase{{"--decay", "0.05"}, 4, 0.05f, 100.0f},
                    generationCase{{"--decay", "1"}, 4, 1.0f, 100.0f},
                    generationCase{{"--decay", "0.55"}, 4, 0.55f, 100.0f},
                    generationCase{{"--decay", ".25"}, 4, 0.25f, 100.0f},
                    generationCase{{"--displacement", "0"}, 4, 0.5f, 0.0f},
                    generationCase{{"--displacement", "500"}, 4, 0.5f, 500.0f},
                    generationCase{{"--displacement", "12.5"}, 4, 0.5f, 12.5f},
                    generationCase{{"--depth", "7", "--decay", "0.6", "--displacement", "250"}, 7,
                                   0.6f, 250.0f}));

// The depth's limits stand here as plain text, while limitsFollowTheirOwnersConstants builds them
// from heightField's constants. Changing maxDepth therefore means changing this text and the rows
// for 10 and 11 as well.
const std::string depthRange = "a whole number from 1 to 10";
const std::string decayRange = "a decimal number from 0.05 to 1";
const std::string displacementRange = "a decimal number from 0 to 500";

// Values just outside each limit: 0 and 11, 0.04 and 1.01, 500.5. Others are refused for their
// form although the number would fit: 4.0 is not written as a whole number, and 5e-1 would be 0.5.
// nan needs a refusal of its own kind, since every ordered comparison with it is false and a plain
// "below low or above high" test would let it pass.
INSTANTIATE_TEST_SUITE_P(
    generation, badOptions,
    testing::Values(
        badCase{{"--depth"}, "--depth needs a value"},
        badCase{{"--depth", "0"}, "bad value '0' for --depth: expected " + depthRange},
        badCase{{"--depth", "11"}, "bad value '11' for --depth: expected " + depthRange},
        badCase{{"--depth", "4.0"}, "bad value '4.0' for --depth: expected " + depthRange},
        badCase{{"--depth", "-1"}, "bad value '-1' for --depth: expected " + depthRange},
        badCase{{"--depth", "4", "--depth", "5"}, "--depth given more than once"},
        badCase{{"--decay", "0.04"}, "bad value '0.04' for --decay: expected " + decayRange},
        badCase{{"--decay", "1.01"}, "bad value '1.01' for --decay: expected " + decayRange},
        badCase{{"--decay", "0"}, "bad value '0' for --decay: expected " + decayRange},
        badCase{{"--decay", "."}, "bad value '.' for --decay: expected " + decayRange},
        badCase{{"--decay", "0.5.1"}, "bad value '0.5.1' for --decay: expected " + decayRange},
        badCase{{"--decay", "5e-1"}, "bad value '5e-1' for --decay: expected " + decayRange},
        badCase{{"--decay", "nan"}, "bad value 'nan' for --decay: expected " + decayRange},
        badCase{{"--decay="}, "bad value '' for --decay: expected " + decayRange},
        badCase{{"--displacement", "-10"},
                "bad value '-10' for --displacement: expected " + displacementRange},
        badCase{{"--displacement", "500.5"},
                "bad value '500.5' for --displacement: expected " + displacementRange},
        badCase{{"--displacement", "inf"},
                "bad value 'inf' for --displacement: expected " + displacementRange}));

// The file options: what they keep, and the names and combinations refused.
TEST(options, fileOptionsKeepTheirValues)
{
    // Separate and = forms are mixed on purpose. "-5.5:20" begins with a minus sign but follows
    // --height-range, so it is taken as its value and not as an unknown option.
    parsedOptions p = parse({"--export-heightmap", "a.r16", "--export-mesh=b.obj", "--heightmap",
                             "in.png", "--height-range", "-5.5:20"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.values.exportHeightmap, "a.r16");
    EXPECT_EQ(p.values.exportMesh, "b.obj");
    EXPECT_EQ(p.values.heightmap, "in.png");
    // Has to stop the test when there is no range, because the next two lines reach into the
    // optional.
    ASSERT_TRUE(p.values.heights.has_value());
    EXPECT_EQ(p.values.heights->low, -5.5f);
    EXPECT_EQ(p.values.heights->high, 20.0f);
    EXPECT_TRUE(p.values.exporting());
    // Reading a heightmap is not exporting: only the export options make a run that opens no
    // window.
    EXPECT_FALSE(parse({"--heightmap", "in.png"}).values.exporting());
}

// The names an export may have. --heightmap for reading has a looser message of its own, since it
// also takes other rasters, such as .hgt and .asc.
const std::string heightmapName = "a file name ending in .png, .tif, .r16 or .raw";
const std::string rangeForm = "LOW:HIGH with LOW below HIGH, e.g. 0:50";

// Two kinds of refusal. The first rows have a bad value; those for --height-range also give
// --heightmap, so that the range's form is the only thing wrong: 5:5 fails because LOW must be
// strictly below HIGH. The last rows have good values that don't go together, and the export comes
// first in one and last in the other, as the order on the command line must not matter.
INSTANTIATE_TEST_SUITE_P(
    files, badOptions,
    testing::Values(
        badCase{{"--export-heightmap", "a.jpg"}, "bad value 'a.jpg' for --export-heightmap: expected " + heightmapName},
        badCase{{"--export-heightmap", "dir/.r16"},
                "bad value 'dir/.r16' for --export-heightmap: expected " + heightmapName},
        badCase{{"--export-mesh", "a.stl"}, "bad value 'a.stl' for --export-mesh: expected a file name ending in .obj"},
        badCase{{"--heightmap="}, "bad value '' for --heightmap: expected a heightmap file name"},
        badCase{{"--heightmap", "a.png", "--height-range", "5:5"},
                "bad value '5:5' for --height-range: expected " + rangeForm},
        badCase{{"--heightmap", "a.png", "--height-range", "0-50"},
                "bad value '0-50' for --height-range: expected " + rangeForm},
        badCase{{"--height-range", "0:50"}, "--height-range is only used with --heightmap"},
        badCase{{"--export-mesh", "a.obj", "--frames", "3"},
                "--frames and --screenshot need a window, which the export options do not open"},
        badCase{{"--screenshot", "s.png", "--export-heightmap", "a.png"},
                "--frames and --screenshot need a window, which the export options do not open"}));

// The generator: midpoint unless diamond-square is asked for, and carried into
// the recipe that exports grow from.
TEST(options, generatorIsMidpointUnlessAnotherIsNamed)
{
    // Local to this test: a command line and the generator it must choose.
    struct Case {
        std::vector<const char*> args;
        heightField::generatorKind generator;
    };
    // The row with --depth 10 shows that another option after the generator doesn't disturb the
    // choice.
    const Case cases[] = {{{}, heightField::midpoint},
                          {{"--generator", "midpoint"}, heightField::midpoint},
                          {{"--generator", "diamond-square"}, heightField::diamondSquare},
                          {{"--generator=diamond-square", "--depth", "10"}, heightField::diamondSquare},
                          {{"--generator", "endless"}, heightField::endless}};
    for (const Case& c : cases) {
        parsedOptions p = parse(c.args);
        ASSERT_TRUE(p.ok()) << p.error;
        EXPECT_EQ(p.values.generator, c.generator);
        // Checked a second time in the recipe, since a value can be parsed rightly and still be
        // lost when the recipe is filled.
        EXPECT_EQ(p.values.recipe().generator, c.generator);
    }
}

// --at: two decimals, either may be negative, the endless square's centre in the recipe.
TEST(options, atPlacesTheEndlessSquare)
{
    // Without --at the square is centred on the origin. The extra parentheses are needed: the
    // preprocessor doesn't see braces or angle brackets as grouping, and would split the macro's
    // arguments at the commas inside std::array<double, 2>{0, 0}.
    EXPECT_EQ(parse({"--generator", "endless"}).values.recipe().at, (std::array<double, 2>{0, 0}));
    struct Case {
        const char* value;
        double x, z;
    };
    // -10000000 is the limit -1e7 itself and still good; 10000001 is refused in the table for
    // --at.
    for (Case c : {Case{"100,0", 100, 0}, Case{"-250.5,3", -250.5, 3}, Case{"0,-10000000", 0, -1e7}}) {
        parsedOptions p = parse({"--generator", "endless", "--at", c.value});
        ASSERT_TRUE(p.ok()) << c.value << ": " << p.error;
        EXPECT_EQ(p.values.recipe().at, (std::array<double, 2>{c.x, c.z})) << c.value;
    }
}

// Erosion passes: a whole number within what the keys reach, handed to the recipe.
struct erosionCase {
    std::vector<const char*> args;
    int passes;
};

class erosionOptions : public testing::TestWithParam<erosionCase> {};

// Compares the parsed option and the recipe with the same number, so viewer and export can't start
// from different pass counts.
TEST_P(erosionOptions, giveThePassesToTheViewerAndTheExport)
{
    parsedOptions p = parse(GetParam().args);
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.values.erosion, GetParam().passes);
    EXPECT_EQ(p.values.recipe().erosion, GetParam().passes);
}

// 0 given outright equals the default, 50 is the upper limit, and the last row adds an export to
// show that it leaves the passes as they are.
INSTANTIATE_TEST_SUITE_P(table, erosionOptions,
                         testing::Values(erosionCase{{}, 0}, erosionCase{{"--erosion", "0"}, 0},
                                         erosionCase{{"--erosion=3"}, 3},
                                         erosionCase{{"--erosion", "50"}, 50},
                                         erosionCase{{"--erosion", "3", "--export-heightmap", "x.png"}, 3}));

// Written out by hand; erosion::maxPasses is held against the same message in
// limitsFollowTheirOwnersConstants, so both change together.
const std::string erosionRange = "a whole number from 0 to 50";

// -1 is reported as a bad value, not as an unknown option, because --erosion has already claimed
// the next argument.
INSTANTIATE_TEST_SUITE_P(
    erosion, badOptions,
    testing::Values(
        badCase{{"--erosion"}, "--erosion needs a value"},
        badCase{{"--erosion", "51"}, "bad value '51' for --erosion: expected " + erosionRange},
        badCase{{"--erosion", "-1"}, "bad value '-1' for --erosion: expected " + erosionRange},
        badCase{{"--erosion", "2.5"}, "bad value '2.5' for --erosion: expected " + erosionRange},
        badCase{{"--erosion="}, "bad value '' for --erosion: expected " + erosionRange},
        badCase{{"--erosion", "1", "--erosion", "2"}, "--erosion given more than once"}));

TEST(options, usageNamesTheErosionOptionAndKeys)
{
    EXPECT_NE(usageText().find("--erosion N"), std::string::npos);
    EXPECT_NE(usageText().find("R and Shift+R"), std::string::npos);
}

// The options for elevation rasters read through GDAL, and what the recipe
// passes on: the window, the exaggeration and whether --depth was given.
struct rasterCase {
    std::vector<const char*> args;
    // Empty when --window isn't given, which the recipe has to pass on as no window at all rather
    // than as one of zeros.
    std::optional<rasterWindow> window;
    float exaggeration;
    // Needed because the default depth is 4: with "--depth 4" and without it the depth is the
    // same, and only this flag tells that the user asked for it.
    bool depthChosen;
    int depth;
};

class rasterOptions : public testing::TestWithParam<rasterCase> {};

// Reads only the recipe, since that is what the loading of a raster gets to see.
TEST_P(rasterOptions, reachTheRecipe)
{
    const rasterCase& c = GetParam();
    parsedOptions p = parse(c.args);
    ASSERT_TRUE(p.ok()) << p.error;
    landscapeRecipe r = p.values.recipe();
    // Stops the test when only one side has a window. After it, a window in the row means one in
    // the recipe, so both may be dereferenced below.
    ASSERT_EQ(r.window.has_value(), c.window.has_value());
    if (c.window) {
        EXPECT_EQ(r.window->x0, c.window->x0);
        EXPECT_EQ(r.window->y0, c.window->y0);
        EXPECT_EQ(r.window->size, c.window->size);
    }
    EXPECT_EQ(r.verticalExaggeration, c.exaggeration);
    EXPECT_EQ(r.depthChosen, c.depthChosen);
    EXPECT_EQ(r.depth, c.depth);
}

// The first two rows differ only in depthChosen. A size of 0 passes the parser, and so does
// 2147483647,0,1, whose X0 + SIZE is 2147483648, past a 32-bit int: the three numbers are checked
// one by one, never their sum or the raster's extent, which isn't known while parsing.
INSTANTIATE_TEST_SUITE_P(
    table, rasterOptions,
    testing::Values(
        rasterCase{{"--heightmap", "dem.tif"}, std::nullopt, 1.0f, false, 4},
        rasterCase{{"--heightmap", "dem.tif", "--depth", "4"}, std::nullopt, 1.0f, true, 4},
        rasterCase{{"--heightmap", "N45E006.hgt", "--window", "0,0,1025"}, rasterWindow{0, 0, 1025},
                   1.0f, false, 4},
        rasterCase{{"--heightmap=a.asc", "--window=12,3,0"}, rasterWindow{12, 3, 0}, 1.0f, false, 4},
        rasterCase{{"--heightmap", "a.asc", "--window", "2147483647,0,1"},
                   rasterWindow{2147483647, 0, 1}, 1.0f, false, 4},
        rasterCase{{"--heightmap", "a.tif", "--vertical-exaggeration", "0.1"}, std::nullopt, 0.1f,
                   false, 4},
        rasterCase{{"--heightmap", "a.tif", "--vertical-exaggeration", "100"}, std::nullopt, 100.0f,
                   false, 4},
        rasterCase{{"--heightmap", "a.tif", "--vertical-exaggeration", "2.5", "--depth", "9"},
                   std::nullopt, 2.5f, true, 9}));

const std::string windowForm = "X0,Y0,SIZE in whole pixels, e.g. 0,0,1025";
const std::string exaggerationRange = "a decimal number from 0.1 to 100";

INSTANTIATE_TEST_SUITE_P(
    rasters, badOptions,
    testing::Values(
        badCase{{"--heightmap", "a.tif", "--window"}, "--window needs a value"},
        badCase{{"--heightmap", "a.tif", "--window", "1,2"}, "bad value '1,2' for --window: expected " + windowForm},
        badCase{{"--heightmap", "a.tif", "--window", "1,2,3,4"},
                "bad value '1,2,3,4' for --window: expected " + windowForm},
        badCase{{"--heightmap", "a.tif", "--window", "-1,0,5"},
                "bad value '-1,0,5' for --window: expected " + windowForm},
        badCase{{"--heightmap", "a.tif", "--window", "0,,5"}, "bad value '0,,5' for --window: expected " + windowForm},
        badCase{{"--heightmap", "a.tif", "--window", "0,0,2147483648"},
                "bad value '0,0,2147483648' for --window: expected " + windowForm},
        badCase{{"--heightmap", "a.tif", "--window", "0 ,0,5"},
                "bad value '0 ,0,5' for --window: expected " + windowForm},
        badCase{{"--heightmap", "a.tif", "--vertical-exaggeration", "0.09"},
                "bad value '0.09' for --vertical-exaggeration: expected " + exaggerationRange},
        badCase{{"--heightmap", "a.tif", "--vertical-exaggeration", "100.1"},
                "bad value '100.1' for --vertical-exaggeration: expected " + exaggerationRange},
        badCase{{"--heightmap", "a.tif", "--vertical-exaggeration", "-2"},
                "bad value '-2' for --vertical-exaggeration: expected " + exaggerationRange},
        badCase{{"--heightmap", "a.tif", "--vertical-exaggeration", "1e1"},
                "bad value '1e1' for --vertical-exaggeration: expected " + exaggerationRange},
        badCase{{"--window", "0,0,5"}, "--window is only used with --heightmap"},
        badCase{{"--vertical-exaggeration", "2"}, "--vertical-exaggeration is only used with --heightmap"},
        badCase{{"--heightmap", "h.png", "--window", "0,0,5"}, "--window is not used with a PNG heightmap"},
        badCase{{"--heightmap", "h.png", "--vertical-exaggeration", "2"},
                "--vertical-exaggeration is not used with a PNG heightmap"},
        badCase{{"--heightmap", "a.tif", "--vertical-exaggeration", "2", "--height-range", "0:50"},
                "--vertical-exaggeration and --height-range both set the heights' scale: give one"}));

TEST(options, geoTiffExportsAreAccepted)
{
    // Both endings of a TIFF file are taken, and a directory in front makes no difference.
    for (const char* name : {"dem.tif", "dem.tiff", "dir/a.tif"}) {
        parsedOptions p = parse({"--export-heightmap", name});
        ASSERT_TRUE(p.ok()) << name << ": " << p.error;
        EXPECT_EQ(p.values.targets().heightmap, name);
    }
    // An ending alone is no file name, even with a directory before it, the same rule as for .png
    // and .r16.
    EXPECT_FALSE(parse({"--export-heightmap", "dir/.tif"}).ok());
}

// The message lists every generator's name, so a new generator changes this text.
const std::string generatorNames = "midpoint, diamond-square or endless";

// Names are matched by case, so Midpoint fails. Giving the option twice is refused even when both
// values agree.
INSTANTIATE_TEST_SUITE_P(
    generator, badOptions,
    testing::Values(
        badCase{{"--generator"}, "--generator needs a value"},
        badCase{{"--generator", "fault"}, "bad value 'fault' for --generator: expected " + generatorNames},
        badCase{{"--generator", "Midpoint"}, "bad value 'Midpoint' for --generator: expected " + generatorNames},
        badCase{{"--generator="}, "bad value '' for --generator: expected " + generatorNames},
        badCase{{"--generator", "midpoint", "--generator", "midpoint"}, "--generator given more than once"}));

const std::string atExpected = "expected X,Z, two decimal numbers from -1e7 to 1e7, e.g. 100,-250";

// In the first three rows 0,0 is a good value and also the default centre, so the value alone
// can't show that --at was given; the refusal has to rest on its presence. The third row names the
// endless generator but reads a heightmap, and is still refused. The others break the form: one or
// three numbers, a plus sign, a doubled minus, no digits, and 10000001, one past the limit.
INSTANTIATE_TEST_SUITE_P(
    at, badOptions,
    testing::Values(
        badCase{{"--at", "0,0"}, "--at is only used with --generator endless"},
        badCase{{"--generator", "diamond-square", "--at", "0,0"}, "--at is only used with --generator endless"},
        badCase{{"--generator", "endless", "--heightmap", "a.png", "--at", "0,0"},
                "--at is only used with --generator endless"},
        badCase{{"--generator", "endless", "--at", "100"}, "bad value '100' for --at: " + atExpected},
        badCase{{"--generator", "endless", "--at", "1,2,3"}, "bad value '1,2,3' for --at: " + atExpected},
        badCase{{"--generator", "endless", "--at", "+1,2"}, "bad value '+1,2' for --at: " + atExpected},
        badCase{{"--generator", "endless", "--at", "1,--2"}, "bad value '1,--2' for --at: " + atExpected},
        badCase{{"--generator", "endless", "--at", "10000001,0"}, "bad value '10000001,0' for --at: " + atExpected},
        badCase{{"--generator", "endless", "--at", ","}, "bad value ',' for --at: " + atExpected}));
}

// The window's size and the frame cap: defaults, limits and bad values.
struct viewerCase {
    // Good and bad command lines share this struct, unlike goodCase and badCase.
    std::vector<const char*> args;
    std::string error;   // empty when the options are good
    // Read only when error is empty. A maxFps of -1 means that no cap was given, which must stay
    // apart from 0, the user's wish for none.
    int width, height, maxFps;
};

class viewerOptions : public testing::TestWithParam<viewerCase> {};

// For a good row the expected error is the empty string, so the first comparison also proves that
// the parse succeeded.
TEST_P(viewerOptions, giveTheirValuesOrOneLineNamingTheFault)
{
    const viewerCase& c = GetParam();
    parsedOptions p = parse(c.args);
    EXPECT_EQ(p.error, c.error);
    EXPECT_EQ(p.error.find('\n'), std::string::npos);
    // A refused command line has no values to compare, and the zeros in its row are fillers.
    if (!c.error.empty())
        return;
    EXPECT_EQ(p.values.width, c.width);
    EXPECT_EQ(p.values.height, c.height);
    EXPECT_EQ(p.values.maxFps, c.maxFps);
}

const std::string sizeWanted = "WIDTHxHEIGHT, each from 200 to 16384, e.g. 640x480";
const std::string fpsWanted = "a whole number from 0 (no cap) to 1000";

// Repeats the rejected text unchanged inside the quotes, so a row names its bad value once for the
// argument and once for the message.
std::string badSize(const std::string& value)
{
    return "bad value '" + value + "' for --size: expected " + sizeWanted;
}

std::string badFps(const std::string& value)
{
    return "bad value '" + value + "' for --max-fps: expected " + fpsWanted;
}

// Width and height are held to the limits separately, so 16384x200 is good while 199x400 and
// 400x199 each fail on one side. The separator is a small x only: 640X480 is refused. Rows that
// set one option also check that the other keeps its default, 400x400 or -1.
INSTANTIATE_TEST_SUITE_P(
    table, viewerOptions,
    testing::Values(
        viewerCase{{}, "", 400, 400, -1},
        viewerCase{{"--size", "640x480"}, "", 640, 480, -1},
        viewerCase{{"--size=200x200"}, "", 200, 200, -1},
        viewerCase{{"--size", "16384x200"}, "", 16384, 200, -1},
        viewerCase{{"--max-fps", "0"}, "", 400, 400, 0},
        viewerCase{{"--max-fps=1000", "--size", "300x900"}, "", 300, 900, 1000},
        viewerCase{{"--max-fps", "30"}, "", 400, 400, 30},
        viewerCase{{"--size"}, "--size needs a value", 0, 0, 0},
        viewerCase{{"--size", "199x400"}, badSize("199x400"), 0, 0, 0},
        viewerCase{{"--size", "400x199"}, badSize("400x199"), 0, 0, 0},
        viewerCase{{"--size", "16385x400"}, badSize("16385x400"), 0, 0, 0},
        viewerCase{{"--size", "640"}, badSize("640"), 0, 0, 0},
        viewerCase{{"--size", "640x"}, badSize("640x"), 0, 0, 0},
        viewerCase{{"--size", "x480"}, badSize("x480"), 0, 0, 0},
        viewerCase{{"--size", "640X480"}, badSize("640X480"), 0, 0, 0},
        viewerCase{{"--size", "640x480x2"}, badSize("640x480x2"), 0, 0, 0},
        viewerCase{{"--size", "-640x480"}, badSize("-640x480"), 0, 0, 0},
        viewerCase{{"--size", "640x480", "--size", "640x480"}, "--size given more than once", 0, 0, 0},
        viewerCase{{"--max-fps"}, "--max-fps needs a value", 0, 0, 0},
        viewerCase{{"--max-fps", "-1"}, badFps("-1"), 0, 0, 0},
        viewerCase{{"--max-fps", "1001"}, badFps("1001"), 0, 0, 0},
        viewerCase{{"--max-fps", "59.9"}, badFps("59.9"), 0, 0, 0},
        viewerCase{{"--max-fps="}, badFps(""), 0, 0, 0}));

// The frame budget and the resting bound: defaults, limits and bad values.
struct boundCase {
    std::vector<const char*> args;
    std::string error;   // empty when the options are good
    // -1 when the option isn't given, so that the viewer can tell it from 0, which switches the
    // budget off.
    double frameBudget;
    float pixelError;
};

class boundOptions : public testing::TestWithParam<boundCase> {};

// Same scheme as viewerOptions: the error first, the values only for rows that expect none.
TEST_P(boundOptions, giveTheirValuesOrOneLineNamingTheFault)
{
    const boundCase& c = GetParam();
    parsedOptions p = parse(c.args);
    EXPECT_EQ(p.error, c.error);
    if (!c.error.empty())
        return;
    // Exact comparison holds for these rows: -1, 0, 8.5 and 1000 have exact binary forms.
    EXPECT_EQ(p.values.frameBudget, c.frameBudget);
    EXPECT_EQ(p.values.pixelError, c.pixelError);
}

std::string badBudget(const std::string& value)
{
    return "bad value '" + value + "' for --frame-budget: expected a number from 0 (off) to 1000";
}

std::string badPixelError(const std::string& value)
{
    return "bad value '" + value + "' for --pixel-error: expected a decimal number from 0.25 to 32";
}

// 0 is treated differently by the two: for the budget it is a good value, for the pixel error it
// lies below the lower limit of 0.25. The limits 1000, 32 and 0.25 are accepted, while 1000.5, 33
// and 0.2 just miss them.
INSTANTIATE_TEST_SUITE_P(
    table, boundOptions,
    testing::Values(
        boundCase{{}, "", -1, 1},
        boundCase{{"--frame-budget", "0"}, "", 0, 1},
        boundCase{{"--frame-budget", "8.5", "--pixel-error", "2"}, "", 8.5, 2},
        boundCase{{"--frame-budget=1000", "--pixel-error=32"}, "", 1000, 32},
        boundCase{{"--pixel-error", "0.25"}, "", -1, 0.25f},
        boundCase{{"--frame-budget"}, "--frame-budget needs a value", 0, 0},
        boundCase{{"--frame-budget", "-1"}, badBudget("-1"), 0, 0},
        boundCase{{"--frame-budget", "1000.5"}, badBudget("1000.5"), 0, 0},
        boundCase{{"--frame-budget", "ms"}, badBudget("ms"), 0, 0},
        boundCase{{"--pixel-error", "0.2"}, badPixelError("0.2"), 0, 0},
        boundCase{{"--pixel-error", "0"}, badPixelError("0"), 0, 0},
        boundCase{{"--pixel-error", "33"}, badPixelError("33"), 0, 0},
        boundCase{{"--pixel-error", "1", "--pixel-error", "2"}, "--pixel-error given more than once", 0, 0}));

// An empty string stands for no log. That is why --frame-log= is refused: taken as a value, it
// would look the same as the option not being given. A missing value has another message than an
// empty one.
TEST(options, frameLogTakesAFileName)
{
    EXPECT_EQ(parse({}).values.frameLog, "");
    EXPECT_EQ(parse({"--frame-log", "frames.txt"}).values.frameLog, "frames.txt");
    EXPECT_EQ(parse({"--frame-log="}).error, "bad value '' for --frame-log: expected a file name");
    EXPECT_EQ(parse({"--frame-log"}).error, "--frame-log needs a value");
}

// The same rules as for --frame-log, checked separately because each option has its own field and
// its own name in the messages.
TEST(options, viewLogTakesAFileName)
{
    EXPECT_EQ(parse({}).values.viewLog, "");
    EXPECT_EQ(parse({"--view-log", "views.txt"}).values.viewLog, "views.txt");
    EXPECT_EQ(parse({"--view-log="}).error, "bad value '' for --view-log: expected a file name");
    EXPECT_EQ(parse({"--view-log"}).error, "--view-log needs a value");
}

// The limits an option accepts, names in its message and shows in --help are
// those of the code that uses the value, so they cannot drift apart.
TEST(options, limitsFollowTheirOwnersConstants)
{
    // An option with the lowest and highest value allowed by the code that owns it.
    struct ownedLimit {
        const char* name;
        int low, high;
    };
    const std::string usage = usageText();
    // An option whose limits belong to another class gets its row here. The row works only for
    // whole numbers, as the message below is built for those.
    for (const ownedLimit& o : {ownedLimit{"--depth", heightField::minDepth, heightField::maxDepth},
                                ownedLimit{"--erosion", 0, erosion::maxPasses}}) {
        // Named strings rather than temporaries, because parse receives bare pointers from c_str()
        // and these must stay valid through each call.
        const std::string low = std::to_string(o.low), high = std::to_string(o.high);
        // Only the step above the upper limit is tried here; the values below the lower one, 0 for
        // --depth and -1 for --erosion, are in the tables of badOptions.
        const std::string above = std::to_string(o.high + 1);
        EXPECT_TRUE(parse({o.name, high.c_str()}).ok()) << o.name;
        EXPECT_TRUE(parse({o.name, low.c_str()}).ok()) << o.name;
        EXPECT_EQ(parse({o.name, above.c_str()}).error,
                  "bad value '" + above + "' for " + o.name + ": expected a whole number from " + low +
                      " to " + high);
        // The help has to show the limits in the form "(1 to 10," with the comma. The search
        // covers the whole text, so it proves that the range is printed somewhere, not that it
        // stands beside this option.
        EXPECT_NE(usage.find("(" + low + " to " + high + ","), std::string::npos) << o.name;
    }
}
