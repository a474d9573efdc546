// bezierPatch without GL: the lattice shortcut against the direct sum, and
// surfaces whose exact shape is known.
#include "bezierPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<vertexVector> grid(int order, float (*height)(int, int))
{
    std::vector<vertexVector> points;
    for (int i = 0; i < order; i++)
        for (int j = 0; j < order; j++)
            points.emplace_back(float(i) * 2 - 10, height(i, j), float(j) * 3 - 20);
    return points;
}

float rough(int i, int j) { return float((i * 7 + j * 13) % 11) - 5.0f + 0.25f * float(i * j); }

// The lattice sums one direction at a time; it must equal evaluating each point.
TEST(bezierPatch, latticeEqualsPointByPointEvaluation)
{
    for (int order : {3, 5, 17}) {
        SCOPED_TRACE(::testing::Message() << "order " << order);
        const std::vector<vertexVector> points = grid(order, rough);
        const bezierPatch patch(points.data(), order, 1, order);
        const int steps = 12;
        std::vector<patchSample> lattice(size_t((steps + 1) * (steps + 1)));
        patch.lattice(steps, lattice.data(), steps + 1);
        for (int a = 0; a <= steps; a++)
            for (int b = 0; b <= steps; b++) {
                const patchSample one = patch.at(float(b) / steps, float(a) / steps);
                const patchSample& many = lattice[size_t(a * (steps + 1) + b)];
                for (int k = 0; k < 3; k++) {
                    ASSERT_NEAR(many.position[k], one.position[k], 1e-4) << a << ", " << b;
                    ASSERT_NEAR(many.normal[k], one.normal[k], 1e-6) << a << ", " << b;
                }
            }
    }
}

// Evenly spaced control points on a tilted plane give that plane, its
// parameters mapping linearly, and the plane's upward unit normal everywhere.
TEST(bezierPatch, evenlySpacedPlaneIsReproducedWithItsNormal)
{
    const std::vector<vertexVector> points =
        grid(17, [](int i, int j) { return 0.5f * float(i) - 0.25f * float(j); });
    const bezierPatch patch(points.data(), 17, 1, 17);
    // y = 0.5 i - 0.25 j with x = 2 i - 10, z = 3 j - 20: y = 0.25 x - z / 12 + c.
    double n[3] = {-0.25, 1, 1.0 / 12};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float u : {0.0f, 0.3f, 1.0f})
        for (float v : {0.0f, 0.55f, 1.0f}) {
            const patchSample s = patch.at(u, v);
            EXPECT_NEAR(s.position[0], 2 * 16 * v - 10, 1e-4);
            EXPECT_NEAR(s.position[2], 3 * 16 * u - 20, 1e-4);
            EXPECT_NEAR(s.position[1], 0.5 * 16 * v - 0.25 * 16 * u, 1e-4);
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(s.normal[k], n[k] / length, 1e-6) << "(" << u << ", " << v << ")";
        }
}

// Order 2 is the bilinear patch: at (u, v) = (0.25, 0.5) the heights 0, 4
// (along u) and 8, 0 (the next v row) give 0.5 * (0 * 0.75 + 4 * 0.25) +
// 0.5 * (8 * 0.75 + 0 * 0.25) = 3.5.
TEST(bezierPatch, bilinearPatchHasItsKnownValue)
{
    const vertexVector points[4] = {{0, 0, 0}, {0, 4, 1}, {1, 8, 0}, {1, 0, 1}};
    const patchSample s = bezierPatch(points, 2, 1, 2).at(0.25f, 0.5f);
    EXPECT_FLOAT_EQ(s.position[0], 0.5f);
    EXPECT_FLOAT_EQ(s.position[1], 3.5f);
    EXPECT_FLOAT_EQ(s.position[2], 0.25f);
}

// Where the derivatives are parallel the normal stays zero, as GL leaves it.
TEST(bezierPatch, degeneratePatchHasAZeroNormal)
{
    const vertexVector points[4] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    const patchSample s = bezierPatch(points, 2, 1, 2).at(0.5f, 0.5f);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(s.normal[k], 0.0f);
}

}
