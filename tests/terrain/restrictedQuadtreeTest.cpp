// restrictedQuadtree without GL: under levels that differ from block to block
// its leaves tile the grid without a T-junction, as many triangles as its
// squares joined by their corners need, and every triangle stays within the
// threshold of each block it touches.
#include "restrictedQuadtree.h"

#include "blockLevels.h"
#include "heightLattice.h"
#include "idealQuadtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

struct point {
    int i, j;
};

double cross(point a, point b, point c)
{
    return double(b.i - a.i) * double(c.j - a.j) - double(b.j - a.j) * double(c.i - a.i);
}

struct triangleCase {
    const char* name;
    int seed;
    bool spikes;   // isolated spikes on a flat grid, else rough everywhere
};

class restrictedQuadtreeCases : public testing::TestWithParam<triangleCase> {};

// Random levels per 8-cell block, some blocks asking for nothing.
blockLevels randomLevels(std::mt19937& random, int cells)
{
    blockLevels levels;
    levels.blockCells = 8;
    levels.perSide = cells / 8;
    std::uniform_int_distribution<int> pick(0, 60);
    for (int k = 0; k < levels.perSide * levels.perSide; k++) {
        const int l = pick(random);
        levels.level.push_back(l > 55 ? blockLevels::unbound : std::uint8_t(l));
    }
    return levels;
}

// Every edge inside the grid is met once from each side, and edges on the
// grid's rim once: no T-junction, no overlap, no hole. Each triangle turns
// as the grid's do, and every grid point in it lies within the threshold of
// every block the triangle touches.
void expectTilingWithinThresholds(const restrictedQuadtree& tree, const lattice& grid, const blockLevels& levels)
{
    const int cells = grid.side - 1, side = grid.side, block = levels.blockCells;
    std::vector<restrictedQuadtree::leaf> leaves;
    tree.leaves(0, 0, cells, levels, leaves);
    std::map<std::pair<int, int>, int> edges;   // directed, by grid index
    std::size_t triangles = 0;
    std::vector<idealSquare> squares;
    for (const auto& l : leaves) {
        int made = 0;
        tree.triangulate(l, [&](std::uint32_t a, std::uint32_t b, std::uint32_t d) {
            made++;
            const std::array<std::uint32_t, 3> corner{a, b, d};
            const point p[3] = {{int(a) / side, int(a) % side}, {int(b) / side, int(b) % side},
                                {int(d) / side, int(d) % side}};
            ASSERT_GT(cross(p[0], p[1], p[2]), 0) << "turned the other way";
            for (std::size_t e = 0; e < 3; e++)
                edges[{int(corner[e]), int(corner[(e + 1) % 3])}]++;
            // The plane through the corners, at every grid point inside or on it.
            float limit = 1e30f;
            for (int bi = l.i0 / block; bi <= (l.i0 + l.size - 1) / block; bi++)
                for (int bj = l.j0 / block; bj <= (l.j0 + l.size - 1) / block; bj++)
                    limit = std::min(limit, blockLevels::threshold(levels.at(bi, bj)));
            const double area = cross(p[0], p[1], p[2]);
            for (int i = l.i0; i <= l.i0 + l.size; i++)
                for (int j = l.j0; j <= l.j0 + l.size; j++) {
                    const point q{i, j};
                    const double w0 = cross(p[1], p[2], q) / area, w1 = cross(p[2], p[0], q) / area,
                                 w2 = cross(p[0], p[1], q) / area;
                    if (w0 < 0 || w1 < 0 || w2 < 0)
                        continue;
                    const double flat = w0 * grid.y(p[0].i, p[0].j) + w1 * grid.y(p[1].i, p[1].j) +
                                        w2 * grid.y(p[2].i, p[2].j);
                    EXPECT_LE(std::fabs(flat - grid.y(i, j)), double(limit) + 1e-5)
                        << "at " << i << ", " << j << " in the leaf at " << l.i0 << ", " << l.j0 << " size "
                        << l.size << " with midpoints " << l.midpoints;
                }
        });
        EXPECT_EQ(made, restrictedQuadtree::trianglesOf(l));
        triangles += std::size_t(made);
        squares.push_back({l.i0, l.j0, l.size});
    }
    // The same squares joined by their corners alone take as many.
    EXPECT_EQ(joinedTriangles(squares, side), triangles);
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << "edge drawn twice the same way";
        const int a = edge.first, b = edge.second;
        const bool rim = (a / side == b / side && (a / side == 0 || a / side == cells)) ||
                         (a % side == b % side && (a % side == 0 || a % side == cells));
        EXPECT_EQ(edges.count({b, a}), rim ? 0u : 1u)
            << "edge " << a / side << "," << a % side << " - " << b / side << "," << b % side << " unmatched";
    }
    EXPECT_GT(triangles, 2u);
    EXPECT_LT(triangles, 2u * std::size_t(cells) * std::size_t(cells));
}

TEST_P(restrictedQuadtreeCases, leavesTileTheGridWithoutTJunctionsAndStayWithinEachBlocksThreshold)
{
    const triangleCase c = GetParam();
    std::mt19937 random(unsigned(c.seed));
    std::uniform_real_distribution<float> rough(-0.2f, 0.2f);
    std::uniform_int_distribution<int> where(1, 63);
    std::vector<std::pair<int, int>> spikes;
    for (int k = 0; k < 6; k++)
        spikes.emplace_back(where(random), where(random));
    const lattice grid(65, [&](int i, int j) {
        if (!c.spikes)
            return rough(random) + 0.05f * float(i);
        return std::find(spikes.begin(), spikes.end(), std::make_pair(i, j)) != spikes.end() ? 2.0f : 0.0f;
    });
    restrictedQuadtree tree;
    tree.build(grid.xyz.data(), 3 * sizeof(float), grid.side);
    for (int round = 0; round < 5; round++) {
        SCOPED_TRACE(round);
        expectTilingWithinThresholds(tree, grid, randomLevels(random, 64));
    }
}

INSTANTIATE_TEST_SUITE_P(grids, restrictedQuadtreeCases,
                         testing::Values(triangleCase{"rough", 1, false}, triangleCase{"spikes", 2, true},
                                         triangleCase{"rough2", 3, false}),
                         [](const testing::TestParamInfo<triangleCase>& i) { return std::string(i.param.name); });

// Smooth hills under one level everywhere: squares drawn whole next to split
// ones take their midpoints, and stay within the threshold with them.
TEST(restrictedQuadtree, squaresDrawnWithTheirNeighboursMidpointsStayWithinTheThreshold)
{
    for (int seed = 1; seed <= 20; seed++) {
        std::mt19937 random{unsigned(seed)};
        std::uniform_real_distribution<float> phase(0, 6.3f), size(0.05f, 0.4f), noise(-0.01f, 0.01f);
        const float a = phase(random), b = phase(random), f = size(random), g = size(random);
        const lattice grid(65, [&](int i, int j) {
            return std::sin(f * float(i) + a) * std::cos(g * float(j) + b) + noise(random);
        });
        restrictedQuadtree tree;
        tree.build(grid.xyz.data(), 3 * sizeof(float), grid.side);
        for (int level : {60, 80, 100, 120}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " level " << level);
            blockLevels levels;
            levels.blockCells = 8;
            levels.perSide = 8;
            levels.level.assign(64, std::uint8_t(level));
            expectTilingWithinThresholds(tree, grid, levels);
        }
    }
}

// An isolated spike costs its own neighbourhood's triangles only: at an
// exact threshold everywhere the flat grid around it is drawn in large
// squares, fewer than 256 triangles where the full grid has 8,192.
TEST(restrictedQuadtree, anIsolatedSpikeCostsOnlyTheTrianglesAroundIt)
{
    const lattice grid(65, [](int i, int j) { return i == 21 && j == 42 ? 3.0f : 0.0f; });
    restrictedQuadtree tree;
    tree.build(grid.xyz.data(), 3 * sizeof(float), grid.side);
    blockLevels exact;
    exact.blockCells = 8;
    exact.perSide = 8;
    exact.level.assign(64, 0);
    std::vector<restrictedQuadtree::leaf> leaves;
    tree.leaves(0, 0, 64, exact, leaves);
    std::size_t triangles = 0;
    for (const auto& l : leaves)
        triangles += std::size_t(restrictedQuadtree::trianglesOf(l));
    EXPECT_LT(triangles, 256u);
    EXPECT_GT(tree.error(16, 40, 8), 2.9f);
    EXPECT_EQ(tree.error(48, 0, 16), 0.0f);
}

}
