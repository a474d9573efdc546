// Droplet erosion without a window: material is conserved, a droplet runs
// down a slope and drops its load where the ground flattens, passes carve
// channels into a noisy cone, removing a pass restores the heights bit for
// bit, a droplet stays within its reach of its start (what lets a batch's
// tiles run at once), and a pass gives the same heights on any number of
// threads and whichever thread runs it.
#include "erosion.h"
#include "heightField.h"
#include "landscapeSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <thread>
#include <vector>

namespace {

heightField grown(int depth, unsigned seed, int passes = 0) { return erodedLandscape(depth, seed, passes); }

double sum(const std::vector<float>& h) { return std::accumulate(h.begin(), h.end(), 0.0); }

double movedMaterial(const std::vector<float>& before, const std::vector<float>& after)
{
    double moved = 0;
    for (std::size_t k = 0; k < before.size(); k++)
        moved += std::fabs(double(after[k]) - double(before[k]));
    return moved;
}

// A plane falling along +x by one world unit per grid step up to i = edge,
// flat beyond: a slope that ends in a basin. Spacing 1.
std::vector<float> slopeIntoBasin(int side, int edge)
{
    std::vector<float> h(std::size_t(side) * side);
    for (int i = 0; i < side; i++)
        for (int j = 0; j < side; j++)
            h[std::size_t(i) * side + j] = i < edge ? float(edge - i) : 0.0f;
    return h;
}

// A cone around the grid's centre, 60 units high, with noise of +-3 units
// drawn from a fixed sequence; spacing 1.
std::vector<float> noisyCone(int side)
{
    std::vector<float> h(std::size_t(side) * side);
    std::uint32_t state = 12345;
    const float centre = float(side - 1) / 2;
    for (int i = 0; i < side; i++)
        for (int j = 0; j < side; j++) {
            state = state * 1664525u + 1013904223u;
            float noise = (float(state >> 8) / 16777216.0f - 0.5f) * 6;
            float r = std::hypot(float(i) - centre, float(j) - centre);
            h[std::size_t(i) * side + j] = 60 * (1 - r / centre) + noise;
        }
    return h;
}

// The relief of the cone at the scale of channels: heights averaged over
// 5 x 5 points (which removes most of the point-to-point noise), less the
// mean of their ring around the centre (which removes the cone), as a
// standard deviation over the rings from 0.3 to 0.8 of the radius. Gullies
// cut down the slope are valleys several points wide beside ridges, so this
// grows when channels form; noise alone averages out, and wearing the slope
// down evenly, or smoothing it, would lower it.
double channelRelief(const std::vector<float>& h, int side)
{
    const int box = 2;
    const float centre = float(side - 1) / 2;
    const int rings = int(centre) + 1;
    std::vector<double> sum(rings), squares(rings);
    std::vector<int> count(rings);
    for (int i = box; i < side - box; i++)
        for (int j = box; j < side - box; j++) {
            const float r = std::hypot(float(i) - centre, float(j) - centre);
            if (r < 0.3f * centre || r > 0.8f * centre)
                continue;
            double mean = 0;
            for (int a = -box; a <= box; a++)
                for (int b = -box; b <= box; b++)
                    mean += h[std::size_t(i + a) * side + (j + b)];
            mean /= (2 * box + 1) * (2 * box + 1);
            sum[int(r)] += mean;
            squares[int(r)] += mean * mean;
            count[int(r)]++;
        }
    double variance = 0;
    int points = 0;
    for (int k = 0; k < rings; k++)
        if (count[k] > 0) {
            variance += squares[k] - sum[k] * sum[k] / count[k];
            points += count[k];
        }
    return std::sqrt(variance / points);
}

// Material moved downhill lowers it: the sum of height squared over two.
double potentialEnergy(const std::vector<float>& h)
{
    double energy = 0;
    for (float height : h)
        energy += double(height) * height / 2;
    return energy;
}

TEST(erosion, passConservesMaterialBesideWhatLeavesOverTheEdge)
{
    heightField land = grown(6, 7);
    std::vector<float> heights = heightsOf(land);
    const std::vector<float> before = heights;
    erosion droplets(heights, land.points(), land.spacing);

    const double carriedOff = droplets.pass(land.erosionSeed(), 0).carriedOff;

    const double moved = movedMaterial(before, heights);
    ASSERT_GT(moved, 100.0) << "the pass hardly changed the landscape";
    EXPECT_GT(carriedOff, 0.0) << "droplets leave a landscape open on all sides";
    // Only rounding is allowed to go astray: far below what moved or left.
    EXPECT_NEAR(sum(heights) + carriedOff, sum(before), moved * 1e-5);
}

TEST(erosion, dropletRunsDownTheSlopeErodingItAndDepositsInTheBasin)
{
    const int side = 64, edge = 32;
    std::vector<float> heights = slopeIntoBasin(side, edge);
    const std::vector<float> before = heights;
    erosion droplets(heights, side, 1.0f);

    erosion::dropletTrace trace = droplets.drop(12.5f, 20.5f);

    EXPECT_FALSE(trace.leftGrid);
    EXPECT_GT(trace.endX, float(edge)) << "it should reach the basin";
    // Its own deposit may turn it aside in the basin; on the slope it keeps to x.
    EXPECT_GT(trace.endX - trace.startX, 2 * std::fabs(trace.endZ - trace.startZ));
    double lowered = 0, raised = 0, loweredX = 0, raisedX = 0;
    for (int i = 0; i < side; i++)
        for (int j = 0; j < side; j++) {
            const double change = double(heights[std::size_t(i) * side + j]) - before[std::size_t(i) * side + j];
            if (change < 0) {
                lowered -= change;
                loweredX -= change * i;
            } else {
                raised += change;
                raisedX += change * i;
            }
        }
    ASSERT_GT(lowered, 0.1) << "the slope should lose material";
    EXPECT_NEAR(raised, lowered, lowered * 1e-4) << "all it took is laid down again";
    EXPECT_LT(loweredX / lowered, float(edge)) << "the erosion is upstream";
    EXPECT_LT(loweredX / lowered + 5, raisedX / raised) << "the deposit is downstream of it";
}

TEST(erosion, passesCarveChannelsIntoANoisyConeAndMoveMaterialDown)
{
    const int side = 65;
    std::vector<float> heights = noisyCone(side);
    erosion droplets(heights, side, 1.0f);
    const double relief = channelRelief(heights, side);
    const double energy = potentialEnergy(heights);

    for (int pass = 0; pass < 3; pass++)
        droplets.pass(99, pass);

    EXPECT_GT(channelRelief(heights, side), 1.8 * relief);
    EXPECT_LT(potentialEnergy(heights), 0.99 * energy);
}

TEST(erosion, removingTheLastPassesRestoresTheHeightsAndNormalsBitForBit)
{
    heightField land = grown(6, 11);
    const std::vector<float> uneroded = heightsOf(land);
    const heightField::cellNormals firstNormals = land.normals[10][20];

    ASSERT_TRUE(land.addErosionPass());
    const std::vector<float> onePass = heightsOf(land);
    ASSERT_NE(onePass, uneroded);
    ASSERT_TRUE(land.addErosionPass());
    ASSERT_TRUE(land.removeErosionPass());   // from the state kept before the last pass
    EXPECT_EQ(heightsOf(land), onePass);
    ASSERT_TRUE(land.removeErosionPass());   // regrown from the uneroded heights
    EXPECT_EQ(heightsOf(land), uneroded);
    EXPECT_EQ(land.normals[10][20][0].y, firstNormals[0].y);
    EXPECT_EQ(land.normals[10][20][1].x, firstNormals[1].x);
    EXPECT_EQ(land.erosionPasses, 0);
    EXPECT_FALSE(land.removeErosionPass());
    EXPECT_EQ(heightsOf(land), uneroded);
}

TEST(erosion, passesAddedByKeyGiveTheLandscapeGrownWithThemAndReshapingKeepsThem)
{
    heightField byKeys = grown(6, 21);
    byKeys.addErosionPass();
    byKeys.addErosionPass();
    heightField grownWithTwo = grown(6, 21, 2);
    EXPECT_EQ(heightsOf(byKeys), heightsOf(grownWithTwo));

    grownWithTwo.decay = 0.7f;
    grownWithTwo.reshape();
    grownWithTwo.decay = 0.5f;
    grownWithTwo.reshape();
    EXPECT_EQ(heightsOf(grownWithTwo), heightsOf(byKeys));
    EXPECT_EQ(grownWithTwo.erosionPasses, 2);

    byKeys.removeErosionPass();
    byKeys.removeErosionPass();
    EXPECT_EQ(heightsOf(byKeys), heightsOf(grown(6, 21)));
}

TEST(erosion, passCountStopsAtItsLimits)
{
    heightField land = grown(2, 3);
    EXPECT_FALSE(land.removeErosionPass());
    land.erosionPasses = erosion::maxPasses;
    EXPECT_FALSE(land.addErosionPass());
    EXPECT_EQ(land.erosionPasses, erosion::maxPasses);
}

TEST(erosion, loadedHeightsAreErodedFromThemselvesAndRestored)
{
    heightField source = grown(5, 8);
    heightField loaded;
    loaded.erosionPasses = 1;
    loaded.setHeights(5, heightsOf(source));
    EXPECT_NE(heightsOf(loaded), heightsOf(source));
    loaded.removeErosionPass();
    EXPECT_EQ(heightsOf(loaded), heightsOf(source));
}

TEST(erosion, passGivesTheSameHeightsOnOneThreadOrTwoAtOnce)
{
    heightField land = grown(8, 5);
    const std::vector<float> start = heightsOf(land);
    std::vector<float> alone = start;
    erosion(alone, land.points(), land.spacing).pass(land.erosionSeed(), 3);

    std::vector<float> first = start, second = start;
    std::thread other([&] { erosion(second, land.points(), land.spacing).pass(land.erosionSeed(), 3); });
    erosion(first, land.points(), land.spacing).pass(land.erosionSeed(), 3);
    other.join();

    EXPECT_NE(alone, start);
    EXPECT_EQ(first, alone);
    EXPECT_EQ(second, alone);
}

// The scheme rests on this: whatever the ground, a droplet changes no point
// reach or more grid steps from its start along either axis. A steep, rough
// landscape sends droplets as far as they can go, and starts near the edges
// and corners try the clipped brush.
TEST(erosion, aDropletChangesNothingBeyondItsReach)
{
    heightField land = erodedLandscape(7, 17);
    land.displacement = 500;
    land.reshape();
    const int side = land.points();
    const std::vector<float> start = heightsOf(land);
    std::uint32_t state = 77;
    auto unit = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    };
    int longest = 0;
    for (int k = 0; k < 400; k++) {
        const float x = k % 4 == 0 ? 0.25f : unit() * (side - 1.001f);
        const float z = k % 8 == 1 ? side - 1.25f : unit() * (side - 1.001f);
        std::vector<float> heights = start;
        erosion droplets(heights, side, land.spacing, 1);
        const erosion::dropletTrace trace = droplets.drop(x, z);
        ASSERT_LE(trace.steps, erosion::lifetime);
        for (int i = 0; i < side; i++)
            for (int j = 0; j < side; j++)
                if (heights[std::size_t(i) * side + j] != start[std::size_t(i) * side + j]) {
                    ASSERT_LT(std::fabs(float(i) - x), float(erosion::reach)) << "from " << x << ", " << z;
                    ASSERT_LT(std::fabs(float(j) - z), float(erosion::reach)) << "from " << x << ", " << z;
                }
        longest = std::max(longest, trace.steps);
    }
    EXPECT_EQ(longest, erosion::lifetime) << "no droplet went as far as one can";
}

struct threadsCase {
    int depth;
    unsigned seed;
};

class erosionThreads : public testing::TestWithParam<threadsCase> {};

// Two passes, so the second wears what the first left, on 1, 2 and 4
// threads: the heights and the sediment carried off agree bit for bit.
TEST_P(erosionThreads, givesTheSameHeightsOnAnyNumberOfThreads)
{
    const heightField land = erodedLandscape(GetParam().depth, GetParam().seed);
    const std::vector<float> start = heightsOf(land);
    std::vector<std::vector<float>> results;
    std::vector<double> carried;
    for (int threads : {1, 2, 4}) {
        std::vector<float> heights = start;
        erosion droplets(heights, land.points(), land.spacing, threads);
        double off = droplets.pass(land.erosionSeed(), 0).carriedOff;
        off += droplets.pass(land.erosionSeed(), 1).carriedOff;
        results.push_back(heights);
        carried.push_back(off);
    }
    EXPECT_NE(results[0], start);
    EXPECT_EQ(results[1], results[0]) << "2 threads";
    EXPECT_EQ(results[2], results[0]) << "4 threads";
    EXPECT_EQ(carried[1], carried[0]);
    EXPECT_EQ(carried[2], carried[0]);
}

// The same through the landscape: grown with passes on one thread or on all.
TEST_P(erosionThreads, growsTheSameLandscapeOnOneThreadOrAll)
{
    heightField alone = erodedLandscape(GetParam().depth, GetParam().seed);
    alone.erosionThreads = 1;
    alone.erosionPasses = 2;
    alone.reshape();
    EXPECT_EQ(heightsOf(alone), heightsOf(erodedLandscape(GetParam().depth, GetParam().seed, 2)));
}

INSTANTIATE_TEST_SUITE_P(depths, erosionThreads,
                         testing::Values(threadsCase{6, 31}, threadsCase{9, 32}),
                         [](const testing::TestParamInfo<threadsCase>& info) {
                             return "depth" + std::to_string(info.param.depth);
                         });

TEST(erosion, passesDependOnTheLandscapeSeedAndThePassNumber)
{
    EXPECT_NE(erosion::passSeed(1, 0), erosion::passSeed(2, 0));
    EXPECT_NE(erosion::passSeed(1, 0), erosion::passSeed(1, 1));
    EXPECT_EQ(erosion::passSeed(1, 4), erosion::passSeed(1, 4));
    EXPECT_NE(grown(5, 1).erosionSeed(), grown(5, 2).erosionSeed());
}

}
