// The height field without a window: grids of every depth, the integers one
// generation draws, heights identical to the fixed 17 x 17 generator at depth
// 4, a hand-checked depth-1 case, reshaping by replay, and the parameter steps.
#include "heightField.h"
#include "landscapeSources.h"
#include "referenceTerrain17.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

heightField landscape(int depth, heightField::randomSource source, float decay = 0.5f,
                      float displacement = 100.0f)
{
    heightField land;
    land.setDepth(depth);
    land.decay = decay;
    land.displacement = displacement;
    land.nextRandom = source;
    integersTaken = 0;
    land.generate();
    return land;
}

struct depthCase {
    int depth;
    int points;
    float spacing;
    int integers;   // 5 per working call: 5 * (4^depth - 1) / 3
};

class heightFieldDepths : public testing::TestWithParam<depthCase> {};

TEST_P(heightFieldDepths, gridSpansTheSquareWithZeroCornersAndDrawsItsIntegers)
{
    const depthCase c = GetParam();
    heightField land = landscape(c.depth, counting);

    EXPECT_EQ(land.depth(), c.depth);
    EXPECT_EQ(land.points(), c.points);
    EXPECT_EQ(land.cells(), c.points - 1);
    EXPECT_EQ(land.spacing, c.spacing);
    EXPECT_EQ(land.vertices.size(), std::size_t(c.points) * c.points);
    EXPECT_EQ(integersTaken, c.integers);
    EXPECT_EQ(land.integersPerGeneration(), std::size_t(c.integers));
    EXPECT_EQ(land.drawnIntegers().size(), std::size_t(c.integers));

    const int last = c.points - 1;
    const int corners[][2] = {{0, 0}, {0, last}, {last, 0}, {last, last}};
    for (const auto& k : corners) {
        const vertexVector& v = land.vertices[k[0]][k[1]];
        EXPECT_EQ(v.x, k[0] == 0 ? -50.0f : 50.0f);
        EXPECT_EQ(v.z, k[1] == 0 ? -50.0f : 50.0f);
        EXPECT_EQ(v.y, 0.0f);
    }
    for (int i = 0; i < c.points; i += std::max(1, last / 8))
        for (int j = 0; j < c.points; j += std::max(1, last / 8)) {
            ASSERT_EQ(land.vertices[i][j].x, i * c.spacing - 50) << i << ", " << j;
            ASSERT_EQ(land.vertices[i][j].z, j * c.spacing - 50) << i << ", " << j;
            ASSERT_EQ(land.vertices[i][j].w, 0.0f);
        }
    // Every point but the corners is a target at some level: none stays at 0.
    int untouched = 0;
    for (int i = 0; i < c.points; i++)
        for (int j = 0; j < c.points; j++)
            untouched += land.vertices[i][j].y == 0.0f;
    EXPECT_EQ(untouched, 4);
}

INSTANTIATE_TEST_SUITE_P(heightField, heightFieldDepths,
                         testing::Values(depthCase{1, 3, 50.0f, 5}, depthCase{2, 5, 25.0f, 25},
                                         depthCase{3, 9, 12.5f, 105}, depthCase{4, 17, 6.25f, 425},
                                         depthCase{5, 33, 3.125f, 1705},
                                         depthCase{6, 65, 1.5625f, 6825},
                                         depthCase{7, 129, 0.78125f, 27305},
                                         depthCase{8, 257, 0.390625f, 109225},
                                         depthCase{9, 513, 0.1953125f, 436905},
                                         depthCase{10, 1025, 0.09765625f, 1747625}),
                         [](const testing::TestParamInfo<depthCase>& info) {
                             return "depth" + std::to_string(info.param.depth);
                         });

// At depth 4 the sized grid must give exactly the fixed 17 x 17 generator's heights.
TEST(heightField, depthFourMatchesTheFixedGeneratorBitForBit)
{
    const heightField::randomSource sources[] = {alwaysMax, counting, seededRand};
    for (heightField::randomSource source : sources) {
        std::srand(99);
        heightField land = landscape(4, source);
        std::srand(99);
        integersTaken = 0;
        reference17::terrain old(source);
        old.deform(4, 0, 0, 100.0f, 0.5f);
        for (int i = 0; i < 17; i++)
            for (int j = 0; j < 17; j++)
                ASSERT_EQ(land.height(i, j), old.h[i][j]) << "at (" << i << ", " << j << ")";
    }
}

// Depth 1, every integer 32767 (every offset +R/2, R = 50): the centre is 25;
// target 1 (1, 2) wraps its outer point (1, 3) to (1, 0), still 0, and gets
// (0 + 25 + 0 + 0) / 4 + 25 = 31.25, averaged with 0: 15.625; target 2 (1, 0)
// wraps (1, -1) to (1, 2), now 15.625: (15.625 + 25) / 4 + 25 = 35.15625, so
// 17.578125; targets 3 and 4 repeat this along x.
TEST(heightField, depthOneByHand)
{
    heightField land = landscape(1, alwaysMax);
    const float expected[3][3] = {
        {0, 15.625f, 0},
        {17.578125f, 25, 15.625f},
        {0, 17.578125f, 0},
    };
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(land.height(i, j), expected[i][j]) << "at (" << i << ", " << j << ")";
}

// Doubling the displacement doubles every offset and so every height exactly.
TEST(heightField, reshapeWithDoubledDisplacementDoublesEveryHeight)
{
    for (int depth : {1, 4, 7}) {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        heightField land = landscape(depth, counting);
        const std::vector<float> before = heightsOf(land);
        land.displacement = 200;
        integersTaken = 0;
        land.reshape();
        EXPECT_EQ(integersTaken, 0) << "a reshape draws no new integer";
        const std::vector<float> after = heightsOf(land);
        for (std::size_t k = 0; k < before.size(); k++)
            ASSERT_EQ(after[k], 2 * before[k]) << "point " << k;
    }
}

// Another decay: the same integers, so the same landscape as a fresh
// generation with that decay from the same integers.
TEST(heightField, reshapeWithNewDecayReplaysTheSameIntegers)
{
    heightField land = landscape(5, counting);
    const std::vector<std::uint16_t> drawn = land.drawnIntegers();
    land.decay = 0.7f;
    land.reshape();
    EXPECT_EQ(land.drawnIntegers(), drawn);

    heightField fresh = landscape(5, counting, 0.7f);
    EXPECT_EQ(heightsOf(land), heightsOf(fresh));
    EXPECT_NE(heightsOf(land), heightsOf(landscape(5, counting, 0.5f)));
}

TEST(heightField, reshapeWithNothingToReplayGrowsANewLandscape)
{
    heightField land;
    land.setDepth(3);
    land.decay = 0.5f;
    land.displacement = 100;
    land.nextRandom = counting;
    integersTaken = 0;
    land.reshape();
    EXPECT_EQ(integersTaken, 105);
    EXPECT_EQ(heightsOf(land), heightsOf(landscape(3, counting)));
}

// From depth 8 a helper thread draws the integers while the heights grow, and
// the normals go two rows at a time: the landscape must still be the one a
// single thread gives, integer for integer and bit for bit.
TEST(heightField, largeGenerationsOnTwoThreadsEqualTheSerialOne)
{
    for (int depth : {8, 10}) {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        heightField land = landscape(depth, counting);
        const std::vector<std::uint16_t>& drawn = land.drawnIntegers();
        ASSERT_EQ(drawn.size(), land.integersPerGeneration());
        for (std::size_t k = 0; k < drawn.size(); k++)
            ASSERT_EQ(drawn[k], (unsigned(k) * 7919u) % 32768u) << "integer " << k;

        const std::vector<float> grown = heightsOf(land);
        land.reshape();   // one thread, replaying the integers already drawn
        ASSERT_EQ(heightsOf(land), grown);

        const int last = land.cells();
        for (int i = 0; i < last; i++)
            for (int j = 0; j < last; j++) {
                vertexVector first, second;
                first.normal(land.vertices[i][j], land.vertices[i + 1][j], land.vertices[i][j + 1]);
                second.normal(land.vertices[i + 1][j + 1], land.vertices[i][j + 1],
                              land.vertices[i + 1][j]);
                const vertexVector a = land.cellNormal(i, j, 0);
                const vertexVector b = land.cellNormal(i, j, 1);
                ASSERT_TRUE(a.x == first.x && a.y == first.y && a.z == first.z &&
                            b.x == second.x && b.y == second.y && b.z == second.z)
                    << "cell " << i << ", " << j;
            }
    }
}

TEST(heightField, normalsOfTheLargestGridAreUnitAndPointUp)
{
    heightField land = landscape(10, counting);
    const int last = land.cells();
    for (int i = 0; i < last; i += 31)
        for (int j = 0; j < last; j += 17)
            for (int t = 0; t < 2; t++) {
                const vertexVector n = land.cellNormal(i, j, t);
                ASSERT_NEAR(n.magnitude(), 1.0f, 1e-6f) << i << ", " << j;
                ASSERT_GT(n.y, 0.0f);
            }
}

// Stored normals are the memory of the deep grids' sizes: kept up to the
// depth that says so, in full, and given up beyond it, also when a deep grid
// follows a shallow one.
TEST(heightField, normalsAreStoredOnlyUpToTheirDepth)
{
    heightField land;
    for (int depth : {heightField::storedNormalsDepth, heightField::storedNormalsDepth + 1, 10, 4}) {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        land.setDepth(depth);
        const std::size_t stored = depth <= heightField::storedNormalsDepth
                                       ? std::size_t(land.points()) * std::size_t(land.points())
                                       : 0;
        EXPECT_EQ(land.normals.size(), stored);
    }
    // The deepest stored grid, grown: the row and column past the last cell stay 0.
    const heightField grown = landscape(heightField::storedNormalsDepth, counting);
    const int last = grown.cells();
    EXPECT_GT(grown.normals[last - 1][last - 1][1].magnitude(), 0.0f);
    EXPECT_EQ(grown.normals[last][last][0].magnitude(), 0.0f);
    EXPECT_EQ(grown.normals[last][0][1].magnitude(), 0.0f);
    EXPECT_EQ(grown.normals[0][last][1].magnitude(), 0.0f);
}

// A field that stores no normals (one of many, an endless world's tiles)
// works out the same bits for each cell as one that stores them.
TEST(heightField, normalsNotStoredAreTheSameBits)
{
    const heightField stored = landscape(6, counting);
    heightField bare;
    bare.storesNormals = false;
    bare.setHeights(6, std::vector<float>(stored.points() * stored.points()));
    for (int i = 0; i < stored.points(); i++)
        for (int j = 0; j < stored.points(); j++)
            bare.vertices[i][j].y = stored.height(i, j);
    EXPECT_EQ(bare.normals.size(), 0u);
    for (int i = 0; i < stored.cells(); i++)
        for (int j = 0; j < stored.cells(); j++)
            for (int t = 0; t < 2; t++) {
                const vertexVector a = stored.cellNormal(i, j, t), b = bare.cellNormal(i, j, t);
                ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << i << ", " << j << ", " << t;
            }
}

struct stepCase {
    const char* name;
    float start;
    int steps;
    float expected;
};

class decaySteps : public testing::TestWithParam<stepCase> {};

TEST_P(decaySteps, moveOnWholeHundredthsWithinTheLimits)
{
    const stepCase c = GetParam();
    float decay = c.start;
    const int direction = c.steps > 0 ? 1 : -1;
    for (int k = 0; k != c.steps; k += direction)
        decay = heightField::steppedDecay(decay, direction);
    EXPECT_EQ(decay, c.expected);
}

INSTANTIATE_TEST_SUITE_P(heightField, decaySteps,
                         testing::Values(stepCase{"upOnce", 0.5f, 1, 0.55f},
                                         stepCase{"downOnce", 0.5f, -1, 0.45f},
                                         stepCase{"upToTheTop", 0.5f, 10, 1.0f},
                                         stepCase{"pastTheTop", 0.5f, 40, 1.0f},
                                         stepCase{"pastTheBottom", 0.5f, -40, 0.05f},
                                         stepCase{"downAndUpAgain", 0.05f, 19, 1.0f},
                                         stepCase{"offTheLatticeSnapsOn", 0.333f, 1, 0.38f}),
                         [](const testing::TestParamInfo<stepCase>& info) { return info.param.name; });

// However many presses, 0.55 is the float nearest to 0.55 and prints as such.
TEST(heightField, decayDoesNotDriftOverManyPresses)
{
    float decay = 0.5f;
    for (int round = 0; round < 500; round++) {
        for (int k = 0; k < 9; k++)
            decay = heightField::steppedDecay(decay, 1);
        for (int k = 0; k < 8; k++)
            decay = heightField::steppedDecay(decay, -1);
        ASSERT_EQ(decay, 0.55f) << "round " << round;
        decay = heightField::steppedDecay(decay, -1);
    }
    std::ostringstream printed;
    printed << heightField::steppedDecay(0.5f, 1);
    EXPECT_EQ(printed.str(), "0.55");
}

TEST(heightField, displacementStepsByTensWithinItsLimits)
{
    EXPECT_EQ(heightField::steppedDisplacement(100, 1), 110);
    EXPECT_EQ(heightField::steppedDisplacement(100, -1), 90);
    EXPECT_EQ(heightField::steppedDisplacement(5, -1), 0);
    EXPECT_EQ(heightField::steppedDisplacement(0, -1), 0);
    EXPECT_EQ(heightField::steppedDisplacement(495, 1), 500);
    EXPECT_EQ(heightField::steppedDisplacement(500, 1), 500);
    float d = 100;
    for (int k = 0; k < 1000; k++)
        d = heightField::steppedDisplacement(d, k % 2 ? -1 : 1);
    EXPECT_EQ(d, 100);
}

// Under a tightening address-space limit a depth-10 generation fails at one
// step or another (the integers' buffer, the drawing thread, the normals'
// threads). Whichever step fails, nothing half drawn is left to replay, and
// once memory is back the same height field grows as a fresh one. Run in a
// fresh copy of this program, so that no memory or thread stack kept from an
// earlier test lets it pass the limit.
#if !defined(__SANITIZE_ADDRESS__)
enum limitOutcome { sound = 0, neverFailed = 1, leftIntegers = 2, grewWrong = 3, threw = 4 };

limitOutcome generateUnderLimits()
{
    heightField land;
    land.setDepth(10);
    land.decay = 0.5f;
    land.displacement = 100;
    land.nextRandom = counting;
    rlimit original;
    getrlimit(RLIMIT_AS, &original);
    int failures = 0;
    for (long megabytes = 1; megabytes <= 256; megabytes += 2) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit tight = original;
        tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(megabytes) << 20);
        setrlimit(RLIMIT_AS, &tight);
        bool failed = false;
        try {
            integersTaken = 0;
            land.generate();
        } catch (const std::exception&) {
            failed = true;
        }
        setrlimit(RLIMIT_AS, &original);
        if (!failed)
            break;
        failures++;
        if (!land.drawnIntegers().empty())
            return leftIntegers;
    }
    if (failures == 0)
        return neverFailed;
    try {
        integersTaken = 0;
        land.reshape();   // whatever the last attempt left: a whole landscape now
        if (land.drawnIntegers().size() != land.integersPerGeneration() ||
            heightsOf(land) != heightsOf(landscape(10, counting)))
            return grewWrong;
    } catch (const std::exception&) {
        return threw;
    }
    return sound;
}

#endif

TEST(heightField, aGenerationThatRunsOutOfMemoryLeavesNothingToReplay)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's reserved address space leaves no room for a limit";
#else
    if (std::getenv("HEIGHTFIELD_UNDER_LIMITS"))
        std::_Exit(generateUnderLimits());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("HEIGHTFIELD_UNDER_LIMITS", "1", 1);
        execl("/proc/self/exe", "heightFieldTest",
              "--gtest_filter=heightField.aGenerationThatRunsOutOfMemoryLeavesNothingToReplay",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    const char* meaning[] = {"sound", "no limit was tight enough to fail",
                             "a failed generation left integers to replay",
                             "the next generation differs from a fresh one", "the next generation threw"};
    EXPECT_EQ(WEXITSTATUS(status), sound) << meaning[WEXITSTATUS(status) % 5];
#endif
}
}
