// The Bezier surface's normals on a tile border, from the land on both sides:
// right where the answer is known, and a mean of the two sides where they differ.
#include "bezierBorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// A tile of the depth over -50..+50 with height(i, j) at its grid points.
heightField tileOf(int depth, const std::function<float(int, int)>& height)
{
    const int n = (1 << depth) + 1;
    std::vector<float> heights(std::size_t(n * n));
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            heights[std::size_t(i * n + j)] = height(i, j);
    heightField field;
    field.setHeights(depth, heights);
    return field;
}

// Every border sample of the surface, side by side.
std::vector<const patchSample*> borderSamples(const surfaceSamples& s)
{
    std::vector<const patchSample*> out;
    const int last = s.side - 1;
    for (int k = 0; k <= last; k++)
        for (const patchSample* p : {&s.sample(0, k), &s.sample(last, k), &s.sample(k, 0), &s.sample(k, last)})
            out.push_back(p);
    return out;
}

// A tilted plane goes on beyond the tile: every border normal is the
// plane's, as each patch's own is. A scale or sign wrong in either slope,
// or the two slopes crossed the wrong way, would tilt it.
TEST(bezierBorder, aPlaneKeepsItsNormalOnEveryBorder)
{
    for (int depth : {3, 5, 6}) {
        SCOPED_TRACE(::testing::Message() << "depth " << depth);
        const float spacing = 100.0f / float(1 << depth);
        auto plane = [&](int i, int j) { return 0.3f * float(i) * spacing - 0.7f * float(j) * spacing + 4; };
        const heightField field = tileOf(depth, plane);
        surfaceSamples surface;
        surface.evaluate(field);
        matchBorderNormals(surface, 1 << depth, spacing, plane);
        const double length = std::sqrt(0.3 * 0.3 + 1 + 0.7 * 0.7);
        for (const patchSample* p : borderSamples(surface)) {
            EXPECT_NEAR(p->normal[0], -0.3 / length, 1e-5);
            EXPECT_NEAR(p->normal[1], 1 / length, 1e-5);
            EXPECT_NEAR(p->normal[2], 0.7 / length, 1e-5);
        }
    }
}

// Where the land folds along the border x = 50 (rising on both sides), the
// patch on each side leans its own way; the border's normal is their mean,
// straight up, and the slope along the border still tilts it.
TEST(bezierBorder, aFoldTakesTheMeanOfBothSides)
{
    const int depth = 5, cells = 1 << depth;
    const float spacing = 100.0f / float(cells);
    auto fold = [&](int i, int j) { return 0.5f * std::fabs(float(i - cells)) * spacing + 0.1f * float(j) * spacing; };
    const heightField field = tileOf(depth, fold);
    surfaceSamples own;
    own.evaluate(field);
    surfaceSamples matched = own;
    matchBorderNormals(matched, cells, spacing, fold);
    const double length = std::sqrt(1 + 0.1 * 0.1);
    for (int k = 0; k <= cells; k++) {
        const patchSample& p = matched.sample(cells, k);
        EXPECT_NEAR(p.normal[0], 0, 1e-6) << k;
        EXPECT_NEAR(p.normal[1], 1 / length, 1e-5) << k;
        EXPECT_NEAR(p.normal[2], -0.1 / length, 1e-5) << k;
        EXPECT_GT(own.sample(cells, k).normal[0], 0.2f) << "the tile's own patch leans away from its rising side";
    }
}

// Between a patch's ends the border's own curve is the patches' on both
// sides, so its normal stays square to the curve the tile's own patches draw
// there, in patches of 16 cells or of fewer (a tile coarser than its world).
TEST(bezierBorder, theNormalStaysSquareToTheBorderItsPatchesDraw)
{
    const int depth = 6, cells = 1 << depth;
    const float spacing = 100.0f / float(cells);
    auto waves = [](int i, int j) {
        return 8 * std::sin(0.7f * float(i)) * std::cos(0.45f * float(j)) + 3 * std::sin(1.3f * float(j));
    };
    const heightField field = tileOf(depth, waves);
    for (int patchCells : {16, 4}) {
        SCOPED_TRACE(::testing::Message() << patchCells << " cells a patch");
        surfaceSamples own;
        own.patchCells = patchCells;
        own.evaluate(field);
        surfaceSamples matched = own;
        matchBorderNormals(matched, cells, spacing, waves);
        int checked = 0;
        for (int k = 1; k < cells; k++) {
            if (k % patchCells == 0)
                continue;   // a patch's end: the mean of two curves' slopes
            // Border i = cells runs along z, border j = 0 along x.
            const patchSample &a = own.sample(cells, k), &b = matched.sample(cells, k);
            EXPECT_NEAR(b.normal[1] * a.normal[2] - b.normal[2] * a.normal[1], 0, 1e-5) << "x = 50 at " << k;
            const patchSample &c = own.sample(k, 0), &d = matched.sample(k, 0);
            EXPECT_NEAR(d.normal[0] * c.normal[1] - d.normal[1] * c.normal[0], 0, 1e-5) << "z = -50 at " << k;
            EXPECT_GT(std::fabs(b.normal[0] - a.normal[0]) + std::fabs(d.normal[2] - c.normal[2]), 1e-3f)
                << "the land beyond leans the normal across the border";
            checked++;
        }
        EXPECT_GT(checked, cells / 2);
    }
}

}
