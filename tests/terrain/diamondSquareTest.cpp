// The diamond-square generator without a window: heights worked out by hand
// at depths 1 and 2, the integers one generation draws at every depth,
// replaying for decay and displacement, and a roughness measure over seeds
// that it passes and the midpoint generator fails.
#include "endlessWorld.h"
#include "heightField.h"
#include "landscapeSources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// 0, 1000, 2000, ..: every point of a small grid gets an offset of its own,
// so a point set out of order shows.
int countingThousands() { return 1000 * integersTaken++; }

heightField diamondSquare(int depth, heightField::randomSource source, float decay = 0.5f,
                          float displacement = 100.0f,
                          heightField::generatorKind generator = heightField::diamondSquare)
{
    heightField land;
    land.generator = generator;
    land.setDepth(depth);
    land.decay = decay;
    land.displacement = displacement;
    land.nextRandom = source;
    integersTaken = 0;
    land.generate();
    return land;
}

void expectHeights(const heightField& land, const std::vector<std::vector<double>>& expected,
                   double tolerance)
{
    for (int i = 0; i < land.points(); i++)
        for (int j = 0; j < land.points(); j++)
            EXPECT_NEAR(land.height(i, j), expected[i][j], tolerance) << "at (" << i << ", " << j << ")";
}

// Every integer 32767, so every offset is +r/2 exactly. Displacement 120
// keeps every mean exact: level 1 (r = 60): centre (2, 2) = 0 + 30 = 30,
// edge midpoints (0, 2), (2, 0), (2, 4), (4, 2) have 3 neighbours in the
// grid: (30 + 0 + 0) / 3 + 30 = 40. Level 2 (r = 30): centres (1, 1) ..
// (3, 3) = (0 + 40 + 40 + 30) / 4 + 15 = 42.5; border midpoints such as
// (0, 1) = (42.5 + 0 + 40) / 3 + 15 = 42.5; inner midpoints such as (1, 2) =
// (40 + 30 + 42.5 + 42.5) / 4 + 15 = 53.75.
TEST(diamondSquare, depthsOneAndTwoWithEveryIntegerAtItsMaximum)
{
    heightField one = diamondSquare(1, alwaysMax, 0.5f, 120.0f);
    expectHeights(one, {{0, 40, 0}, {40, 30, 40}, {0, 40, 0}}, 0);

    heightField two = diamondSquare(2, alwaysMax, 0.5f, 120.0f);
    expectHeights(two,
                  {{0, 42.5, 40, 42.5, 0},
                   {42.5, 42.5, 53.75, 42.5, 42.5},
                   {40, 53.75, 30, 53.75, 40},
                   {42.5, 42.5, 53.75, 42.5, 42.5},
                   {0, 42.5, 40, 42.5, 0}},
                   0);
}

// Offset number k of a level of range r, from the integer 1000 k.
double countedOffset(int k, double r) { return (1000.0 * k / 32767) * r - r / 2; }

// Depth 1, displacement 100, decay 0.5 (r = 50), integers 0, 1000, ..: the
// centre takes offset 0, then the edge midpoints row by row, (0, 1), (1, 0),
// (1, 2), (2, 1), offsets 1..4, each a third of the centre plus its offset.
TEST(diamondSquare, depthOneTakesItsIntegersInOrder)
{
    heightField land = diamondSquare(1, countingThousands);
    EXPECT_EQ(integersTaken, 5);
    const double r = 50;
    const double c = countedOffset(0, r);
    expectHeights(land,
                  {{0, c / 3 + countedOffset(1, r), 0},
                   {c / 3 + countedOffset(2, r), c, c / 3 + countedOffset(3, r)},
                   {0, c / 3 + countedOffset(4, r), 0}},
                  1e-4);
}

// Depth 2, displacement 100, decay 0.5, integers 0, 1000, ..: level 1
// (r = 50) takes offsets 0..4 for (2, 2), (0, 2), (2, 0), (2, 4), (4, 2);
// level 2 (r = 25) offsets 5..8 for the centres (1, 1), (1, 3), (3, 1),
// (3, 3), then 9..20 for the edge midpoints row by row.
TEST(diamondSquare, depthTwoTakesItsIntegersLevelByLevelAndRowByRow)
{
    heightField land = diamondSquare(2, countingThousands);
    EXPECT_EQ(integersTaken, 21);
    auto o1 = [](int k) { return countedOffset(k, 50); };
    auto o2 = [](int k) { return countedOffset(k, 25); };
    const double h22 = o1(0);
    const double h02 = h22 / 3 + o1(1), h20 = h22 / 3 + o1(2), h24 = h22 / 3 + o1(3),
                 h42 = h22 / 3 + o1(4);
    const double h11 = (h02 + h20 + h22) / 4 + o2(5), h13 = (h02 + h22 + h24) / 4 + o2(6),
                 h31 = (h20 + h22 + h42) / 4 + o2(7), h33 = (h22 + h24 + h42) / 4 + o2(8);
    const double h01 = (h11 + h02) / 3 + o2(9), h03 = (h13 + h02) / 3 + o2(10),
                 h10 = (h20 + h11) / 3 + o2(11), h12 = (h02 + h22 + h11 + h13) / 4 + o2(12),
                 h14 = (h24 + h13) / 3 + o2(13), h21 = (h11 + h31 + h20 + h22) / 4 + o2(14),
                 h23 = (h13 + h33 + h22 + h24) / 4 + o2(15), h30 = (h20 + h31) / 3 + o2(16),
                 h32 = (h22 + h42 + h31 + h33) / 4 + o2(17), h34 = (h24 + h33) / 3 + o2(18),
                 h41 = (h31 + h42) / 3 + o2(19), h43 = (h33 + h42) / 3 + o2(20);
    expectHeights(land,
                  {{0, h01, h02, h03, 0},
                   {h10, h11, h12, h13, h14},
                   {h20, h21, h22, h23, h24},
                   {h30, h31, h32, h33, h34},
                   {0, h41, h42, h43, 0}},
                  1e-4);
}

class diamondSquareDepths : public testing::TestWithParam<int> {};

// One integer per point but the corners, which stay 0; with every offset
// positive, every other point ends above 0, so each was set.
TEST_P(diamondSquareDepths, drawsOneIntegerPerPointButTheCorners)
{
    const int depth = GetParam();
    const std::size_t points = (std::size_t(1) << depth) + 1;
    heightField land = diamondSquare(depth, counting);
    EXPECT_EQ(std::size_t(integersTaken), points * points - 4);
    EXPECT_EQ(land.integersPerGeneration(), points * points - 4);
    EXPECT_EQ(land.drawnIntegers().size(), points * points - 4);

    heightField high = diamondSquare(depth, alwaysMax);
    const int last = high.cells();
    int atZero = 0;
    for (int i = 0; i <= last; i++)
        for (int j = 0; j <= last; j++)
            atZero += high.height(i, j) == 0.0f;
    EXPECT_EQ(atZero, 4);
    for (int i : {0, last})
        for (int j : {0, last})
            EXPECT_EQ(high.height(i, j), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(diamondSquare, diamondSquareDepths, testing::Range(1, 11),
                         [](const testing::TestParamInfo<int>& info) {
                             return "depth" + std::to_string(info.param);
                         });

struct replayCase {
    const char* name;
    int depth;
    float decay;
    float displacement;
    heightField::generatorKind generator = heightField::diamondSquare;
};

class diamondSquareReplays : public testing::TestWithParam<replayCase> {};

// Reshaping draws nothing and gives exactly the landscape a fresh generation
// with the new parameters grows from the same integers; at depth 10 the fresh
// one draws them on a helper thread while the replay runs on one.
TEST_P(diamondSquareReplays, reshapeEqualsAFreshGeneration)
{
    const replayCase c = GetParam();
    std::srand(7);
    heightField land = diamondSquare(c.depth, seededRand, 0.5f, 100.0f, c.generator);
    land.decay = c.decay;
    land.displacement = c.displacement;
    integersTaken = 0;
    land.reshape();
    EXPECT_EQ(integersTaken, 0) << "a reshape draws no new integer";

    std::srand(7);
    heightField fresh = diamondSquare(c.depth, seededRand, c.decay, c.displacement, c.generator);
    EXPECT_EQ(heightsOf(land), heightsOf(fresh));
    EXPECT_EQ(land.drawnIntegers(), fresh.drawnIntegers());
}

INSTANTIATE_TEST_SUITE_P(diamondSquare, diamondSquareReplays,
                         testing::Values(replayCase{"decayDepth3", 3, 0.7f, 100},
                                         replayCase{"displacementDepth3", 3, 0.5f, 230},
                                         replayCase{"decayDepth10", 10, 0.35f, 100},
                                         replayCase{"displacementDepth10", 10, 0.5f, 40},
                                         replayCase{"endlessDecayDepth6", 6, 0.7f, 100, heightField::endless},
                                         replayCase{"endlessDisplacementDepth10", 10, 0.5f, 40,
                                                    heightField::endless}),
                         [](const testing::TestParamInfo<replayCase>& info) { return info.param.name; });

// At depth 1 both generators draw 5 integers: the midpoint generator's must
// not be replayed as diamond-square's.
TEST(diamondSquare, reshapeAfterASwitchOfGeneratorGrowsANewLandscape)
{
    heightField land;
    land.setDepth(1);
    land.decay = 0.5f;
    land.displacement = 100;
    land.nextRandom = counting;
    integersTaken = 0;
    land.generate();
    ASSERT_EQ(integersTaken, 5);
    land.generator = heightField::diamondSquare;
    EXPECT_FALSE(land.replayable());
    land.reshape();
    EXPECT_EQ(integersTaken, 10);
    EXPECT_TRUE(land.replayable());
}

TEST(diamondSquare, generatorsAreNamedAsOnTheCommandLine)
{
    heightField::generatorKind kind = heightField::midpoint;
    EXPECT_TRUE(heightField::generatorNamed("diamond-square", kind));
    EXPECT_EQ(kind, heightField::diamondSquare);
    EXPECT_TRUE(heightField::generatorNamed("midpoint", kind));
    EXPECT_EQ(kind, heightField::midpoint);
    EXPECT_TRUE(heightField::generatorNamed("endless", kind));
    EXPECT_EQ(kind, heightField::endless);
    for (const char* bad : {"", "Midpoint", "diamond", "diamond-square ", "diamondSquare", "Endless"})
        EXPECT_FALSE(heightField::generatorNamed(bad, kind)) << bad;
    EXPECT_EQ(std::string(heightField::generatorName(heightField::diamondSquare)), "diamond-square");
    EXPECT_EQ(std::string(heightField::generatorName(heightField::midpoint)), "midpoint");
    EXPECT_EQ(std::string(heightField::generatorName(heightField::endless)), "endless");
}

// The endless generator draws the world's seed, two integers, and holds
// that world's square at endlessOrigin: tile (0, 0) by default, and the
// square one tile over is the one that shares its edge at x = 50.
TEST(endlessGenerator, holdsTheSquareOfTheWorldItsTwoIntegersSeed)
{
    heightField land = diamondSquare(5, countingThousands, 0.6f, 150.0f, heightField::endless);
    EXPECT_EQ(integersTaken, 2);
    ASSERT_TRUE(land.world());
    EXPECT_EQ(land.world()->seed, 0u * 32768u + 1000u);
    EXPECT_EQ(land.world()->decay, 0.6f);
    EXPECT_EQ(land.world()->displacement, 150.0f);
    endlessGrowth tile(*land.world(), 5, 0, 0, 32);
    tile.growTo(5);
    const mappedVector<float> grown = tile.heights();
    EXPECT_EQ(heightsOf(land), std::vector<float>(grown.begin(), grown.end()));
    EXPECT_EQ(land.vertices[32][0].x, 50.0f);

    heightField east = diamondSquare(5, countingThousands, 0.6f, 150.0f, heightField::endless);
    east.endlessOrigin = {32, 0};
    integersTaken = 0;
    east.generate();
    for (int k = 0; k <= 32; k++)
        EXPECT_EQ(east.height(0, k), land.height(32, k)) << k;
}

// Erosion needs an edge for the droplets to leave by: passes asked for
// leave the endless world as grown, and the keys change nothing.
TEST(endlessGenerator, erosionLeavesTheWorldAsGrown)
{
    heightField plain = diamondSquare(5, alwaysMax, 0.5f, 100.0f, heightField::endless);
    heightField eroded;
    eroded.generator = heightField::endless;
    eroded.setDepth(5);
    eroded.decay = 0.5f;
    eroded.displacement = 100;
    eroded.erosionPasses = 3;
    eroded.nextRandom = alwaysMax;
    eroded.generate();
    EXPECT_FALSE(eroded.erodible());
    EXPECT_EQ(heightsOf(eroded), heightsOf(plain));
    EXPECT_FALSE(eroded.addErosionPass());
    EXPECT_FALSE(eroded.removeErosionPass());
    EXPECT_EQ(eroded.erosionPasses, 3);
    EXPECT_EQ(heightsOf(eroded), heightsOf(plain));
}

// ---- roughness over seeds ----
//
// D(L) is the rms height difference between points L apart along x and z,
// over every such pair of several landscapes. Halving the lag takes away one
// level of offsets, whose range is decay times the next coarser level's, so
// a landscape that is fractal at every scale has D(2L) / D(L) = 1 / decay,
// a log2 ratio of H = -log2(decay). That holds while H < 1; from decay 0.5
// down, the differences at a lag are dominated by the coarser levels' slopes
// across it, which grow linearly with the lag: log2 ratio 1. So the expected
// log2 ratio is a = min(1, -log2(decay)).
//
// The band around a: at decay 0.5 every level adds about as much as the
// next, D(L)^2 grows as L^2 times the number of levels coarser than L, and
// the ratio falls below 1 by (1/2) log2(n / (n - 1)) with n those levels: up
// to 0.29 at lag cells / 8, where n = 3. Lags beyond cells / 8 feel the
// fixed corners and the grid's edge and are left out. Hence a - 0.3 below;
// above, a + 0.1 leaves room for the spread between sets of seeds (about
// 0.03). And D must grow at every step.
struct roughness {
    std::vector<double> rms;      // D(2^k), k = 0.. while 2^k <= cells / 8
    std::vector<double> log2Ratio;   // log2(D(2^(k+1)) / D(2^k))
};

roughness measureRoughness(heightField::generatorKind generator, int depth, float decay)
{
    heightField land;
    land.generator = generator;
    land.setDepth(depth);
    land.decay = decay;
    land.displacement = 100;
    land.nextRandom = seededRand;
    const int n = land.points();
    const int lags = depth - 2;
    std::vector<double> sum(lags, 0), pairs(lags, 0);
    for (unsigned seed : {3u, 17u, 29u, 101u}) {
        std::srand(seed);
        land.generate();
        for (int k = 0; k < lags; k++) {
            const int lag = 1 << k;
            for (int i = 0; i < n; i++)
                for (int j = 0; j + lag < n; j++) {
                    double alongZ = land.height(i, j + lag) - land.height(i, j);
                    double alongX = land.height(j + lag, i) - land.height(j, i);
                    sum[k] += alongZ * alongZ + alongX * alongX;
                    pairs[k] += 2;
                }
        }
    }
    roughness r;
    for (int k = 0; k < lags; k++) {
        r.rms.push_back(std::sqrt(sum[k] / pairs[k]));
        if (k > 0)
            r.log2Ratio.push_back(std::log2(r.rms[k] / r.rms[k - 1]));
    }
    return r;
}

// The lag steps at which the measure breaks the rule above; empty when it holds.
std::vector<std::string> roughnessFaults(const roughness& r, float decay)
{
    const double expected = std::min(1.0, -std::log2(double(decay)));
    std::vector<std::string> faults;
    for (std::size_t k = 0; k < r.log2Ratio.size(); k++) {
        const std::string step = "lag " + std::to_string(1 << k) + " to " + std::to_string(2 << k) +
                                 ": log2 ratio " + std::to_string(r.log2Ratio[k]);
        if (!(r.rms[k + 1] > r.rms[k]))
            faults.push_back(step + ", no growth");
        else if (r.log2Ratio[k] < expected - 0.3 || r.log2Ratio[k] > expected + 0.1)
            faults.push_back(step + ", outside " + std::to_string(expected - 0.3) + ".." +
                             std::to_string(expected + 0.1));
    }
    return faults;
}

struct roughnessCase {
    const char* name;
    int depth;
    float decay;
    heightField::generatorKind generator = heightField::diamondSquare;
};

class diamondSquareRoughness : public testing::TestWithParam<roughnessCase> {};

TEST_P(diamondSquareRoughness, growsWithTheLagAtTheRateTheDecaySets)
{
    const roughnessCase c = GetParam();
    const roughness r = measureRoughness(c.generator, c.depth, c.decay);
    ASSERT_EQ(r.log2Ratio.size(), std::size_t(c.depth - 3));
    const std::vector<std::string> faults = roughnessFaults(r, c.decay);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
}

INSTANTIATE_TEST_SUITE_P(diamondSquare, diamondSquareRoughness,
                         testing::Values(roughnessCase{"depth8", 8, 0.5f},
                                         roughnessCase{"depth8decay07", 8, 0.7f},
                                         roughnessCase{"depth10", 10, 0.5f},
                                         // A tile of the endless world, which has no fixed corners.
                                         roughnessCase{"endlessDepth8", 8, 0.5f, heightField::endless},
                                         roughnessCase{"endlessDepth8decay07", 8, 0.7f, heightField::endless},
                                         roughnessCase{"endlessDepth10", 10, 0.5f, heightField::endless}),
                         [](const testing::TestParamInfo<roughnessCase>& info) {
                             return info.param.name;
                         });

// The same measure tells the generators apart: midpoint's finest level is
// noise, rougher between neighbours than at lag 2.
TEST(diamondSquare, theRoughnessMeasureRejectsMidpointAtDepthEight)
{
    const roughness r = measureRoughness(heightField::midpoint, 8, 0.5f);
    EXPECT_GT(r.rms[0], r.rms[1]);
    EXPECT_FALSE(roughnessFaults(r, 0.5f).empty());
}

}
