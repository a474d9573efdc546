// The Bezier surface in patches of fewer cells than a tile: an endless
// world's coarse tile follows the surface the world has at full depth as
// closely as its grid follows the full grid, and the tiles evaluated alone
// for later pieces are the lattice's.
#include "endlessWorld.h"
#include "surfaceSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

heightField tileAt(const endlessWorld& world, int level, std::int64_t a, std::int64_t b)
{
    const int cells = 1 << level;
    endlessGrowth growth(world, level, a * cells, b * cells, cells);
    growth.growTo(level);
    heightField field;
    field.setHeights(level, growth.heights().data());
    return field;
}

endlessWorld world()
{
    endlessWorld w;
    w.seed = 20240917;
    return w;
}

// Point (fi, fj) of the fine lattice (stride fine points a coarse step) on
// the coarse lattice's triangles, split along the diagonals as the grid's cells.
float onTriangles(const std::vector<float>& coarse, int side, int stride, int fi, int fj)
{
    const int i = std::min(fi / stride, side - 2), j = std::min(fj / stride, side - 2);
    const float u = float(fi - i * stride) / float(stride), v = float(fj - j * stride) / float(stride);
    auto h = [&](int a, int b) { return coarse[std::size_t(a * side + b)]; };
    if (u + v <= 1)
        return h(i, j) + u * (h(i + 1, j) - h(i, j)) + v * (h(i, j + 1) - h(i, j));
    return h(i + 1, j + 1) + (1 - u) * (h(i, j + 1) - h(i + 1, j + 1)) + (1 - v) * (h(i + 1, j) - h(i + 1, j + 1));
}

// The root mean square height difference between the coarse lattice drawn
// as triangles and every point of the fine one.
double rmsApart(const std::vector<float>& coarse, const std::vector<float>& fine, int coarseSide, int fineSide)
{
    const int stride = (fineSide - 1) / (coarseSide - 1);
    double sum = 0;
    for (int i = 0; i < fineSide; i++)
        for (int j = 0; j < fineSide; j++) {
            const double d = onTriangles(coarse, coarseSide, stride, i, j) - fine[std::size_t(i * fineSide + j)];
            sum += d * d;
        }
    return std::sqrt(sum / double(fineSide * fineSide));
}

std::vector<float> gridHeights(const heightField& field)
{
    std::vector<float> out;
    for (int i = 0; i < field.points(); i++)
        for (int j = 0; j < field.points(); j++)
            out.push_back(field.height(i, j));
    return out;
}

std::vector<float> surfaceHeights(const heightField& field, int patchCells)
{
    mappedVector<patchSample> lattice;
    int side = 0;
    surfaceSamples::evaluate(field, lattice, side, patchCells);
    EXPECT_EQ(side, field.points());
    std::vector<float> out;
    for (const patchSample& s : lattice)
        out.push_back(s.position[1]);
    return out;
}

struct coarseCase {
    int level, depth;
    int patchCells;   // what patchCellsAt gives
};

class coarseTiles : public ::testing::TestWithParam<coarseCase> {};

// A tile one to three levels coarser than the world: its surface, in
// patches that span the land of the world's patches, stands no farther from
// the surface at full depth than its grid from the full grid (about 0.6 to
// 0.9 times as far). In patches of 16 of its own cells it is 1.5 to 2.6
// times as far.
TEST_P(coarseTiles, followTheSurfaceAtFullDepthAsTheGridFollowsTheFullGrid)
{
    const coarseCase c = GetParam();
    EXPECT_EQ(surfaceSamples::patchCellsAt(c.level, c.depth), c.patchCells);
    for (std::int64_t a : {0, 3})
        for (std::int64_t b : {-1, 2}) {
            SCOPED_TRACE(::testing::Message() << "tile " << a << ", " << b);
            const heightField coarse = tileAt(world(), c.level, a, b), fine = tileAt(world(), c.depth, a, b);
            const int n = coarse.points(), m = fine.points();
            const std::vector<float> fullSurface = surfaceHeights(fine, surfaceSamples::tileCells);
            const double grids = rmsApart(gridHeights(coarse), gridHeights(fine), n, m);
            const double aligned = rmsApart(surfaceHeights(coarse, c.patchCells), fullSurface, n, m);
            const double wide = rmsApart(surfaceHeights(coarse, surfaceSamples::tileCells), fullSurface, n, m);
            EXPECT_LT(aligned, grids);
            EXPECT_GT(wide, 1.3 * grids) << "patches of a tile's 16 cells smooth more land";
        }
}

INSTANTIATE_TEST_SUITE_P(levels, coarseTiles,
                         ::testing::Values(coarseCase{7, 8, 8}, coarseCase{6, 8, 4}, coarseCase{5, 8, 2},
                                           coarseCase{8, 9, 8}));

// Patches of any size: at the world's depth and beyond it the tile's own 16
// cells, none below one cell, a whole field of at most that many cells one
// patch on the 31 x 31 lattice.
TEST(surfaceSamples, patchCellsHalveWithEachLevelCoarser)
{
    EXPECT_EQ(surfaceSamples::patchCellsAt(10, 10), int(surfaceSamples::tileCells));
    EXPECT_EQ(surfaceSamples::patchCellsAt(9, 10), 8);
    EXPECT_EQ(surfaceSamples::patchCellsAt(6, 10), 1);
    EXPECT_EQ(surfaceSamples::patchCellsAt(2, 10), 1);
    EXPECT_EQ(surfaceSamples::patchCellsAt(3, 4), 8);
    surfaceSamples single;
    single.patchCells = 8;
    single.evaluate(tileAt(world(), 3, 0, 0));
    EXPECT_EQ(single.side, int(surfaceSamples::bezierSteps) + 1) << "8 cells in one patch";
}

// A smooth piece built after the lattice has gone evaluates its tiles
// alone: each sample a tile writes into the lattice (its first rows and
// columns, the far ones of the last tile) comes out bit for bit the same.
// Patches of one cell pass through every grid point: they draw the grid.
TEST(surfaceSamples, tilesEvaluatedAloneAreTheLatticesInPatchesOfAnySize)
{
    const heightField field = tileAt(world(), 7, 1, -2);
    const int tile = surfaceSamples::tileCells, edge = tile + 1, tiles = field.cells() / tile;
    for (int patchCells : {16, 8, 2, 1}) {
        SCOPED_TRACE(::testing::Message() << patchCells << " cells a patch");
        surfaceSamples surface;
        surface.patchCells = patchCells;
        surface.evaluate(field);
        ASSERT_EQ(surface.side, field.points());
        std::vector<patchSample> alone(std::size_t(edge * edge));
        int differ = 0;
        for (int ti = 0; ti < tiles; ti++)
            for (int tj = 0; tj < tiles; tj++) {
                surface.evaluateTile(field, ti, tj, alone.data(), edge, edge, edge);
                const int rows = ti == tiles - 1 ? edge : tile, columns = tj == tiles - 1 ? edge : tile;
                for (int a = 0; a < rows; a++)
                    for (int b = 0; b < columns; b++) {
                        const patchSample& s = alone[std::size_t(a * edge + b)];
                        const patchSample& t = surface.sample(ti * tile + a, tj * tile + b);
                        for (int k = 0; k < 3; k++)
                            differ += s.position[k] != t.position[k] || s.normal[k] != t.normal[k];
                    }
            }
        EXPECT_EQ(differ, 0);
        int offGrid = 0;
        for (int i = 0; patchCells == 1 && i < field.points(); i++)
            for (int j = 0; j < field.points(); j++)
                offGrid += surface.sample(i, j).position[1] != field.height(i, j);
        EXPECT_EQ(offGrid, 0);
    }
}

}
