// idealQuadtree: splits from the whole grid down while a square's points,
// projected, stray beyond the bound from its two triangles.
#include "idealQuadtree.h"

#include <algorithm>
#include <cmath>

#include "lodBox.h"
#include "lodFrustum.h"

namespace {
// Walks the grid recursively from one square of side - 1 cells: a square outside the view is
// dropped, one within the bound or a single cell wide is emitted, and the rest go on to their
// quarters. Positions are read in place through a byte stride, never copied. A separate count
// marks the emitted squares' corners and charges each square for the marks on its sides. Halving
// needs side - 1 to be a power of two, or a split could leave cells uncovered.
struct grid {
    const float* xyz;
    std::size_t byteStride;
    int side;

    const float* at(int i, int j) const
    {
        const std::size_t offset = (std::size_t(i) * std::size_t(side) + std::size_t(j)) * byteStride;
        return reinterpret_cast<const float*>(reinterpret_cast<const char*>(xyz) + offset);
    }
};

// A point in window coordinates; false when it is not in front of the near plane.
bool project(const lodCamera& c, double x, double y, double z, double& wx, double& wy)
{
    const auto e = c.toEye(x, y, z);
    if (-e[2] < c.nearPlane())
        return false;
    const double* p = c.projection;
    // The viewport's origin and an off-centre projection only shift every point alike, so they are
    // left out: they cancel in the differences screenError takes.
    wx = (p[0] * e[0] / -e[2] + 1) * 0.5 * c.viewport[2];
    wy = (p[5] * e[1] / -e[2] + 1) * 0.5 * c.viewport[3];
    return true;
}

// The largest distance on screen between a point of the square and the same
// point on its two triangles; huge when one such point is behind the eye.
double screenError(const grid& g, const lodCamera& c, int i0, int j0, int span)
{
    const float h00 = g.at(i0, j0)[1], h10 = g.at(i0 + span, j0)[1], h01 = g.at(i0, j0 + span)[1],
                h11 = g.at(i0 + span, j0 + span)[1];
    double worst = 0;
    for (int di = 0; di <= span; di++)
        for (int dj = 0; dj <= span; dj++) {
            const float fi = float(di) / float(span), fj = float(dj) / float(span);
            // Both formulas agree on the diagonal: at span 2, di = dj = 1, heights h10 = 4 and h01
            // = 8 give 6 whatever h00 is.
            const float flat = di + dj <= span ? h00 + fi * (h10 - h00) + fj * (h01 - h00)
                                               : h11 + (1 - fi) * (h01 - h11) + (1 - fj) * (h10 - h11);
            const float* p = g.at(i0 + di, j0 + dj);
            double ax, ay, bx, by;
            if (!project(c, p[0], p[1], p[2], ax, ay) || !project(c, p[0], flat, p[2], bx, by)) {
                // A point already at its triangle's height has no error, visible or not; any other
                // here forces a split.
                if (p[1] != flat)
                    return 1e30;
                continue;
            }
            worst = std::max(worst, std::hypot(ax - bx, ay - by));
        }
    return worst;
}

void collect(const grid& g, const lodCamera& c, const lodFrustum& frustum, double bound, int i0, int j0,
             int span, std::vector<idealSquare>& out)
{
    lodBox box = emptyBox();
    for (int i = i0; i <= i0 + span; i++)
        for (int j = j0; j <= j0 + span; j++)
            box.include(g.at(i, j));
    if (frustum.place(box) == lodFrustum::outside)
        return;
    // A single cell must stop here, as its half would be 0 and the recursion endless.
    if (span == 1 || screenError(g, c, i0, j0, span) <= bound) {
        out.push_back({i0, j0, span});
        return;
    }
    const int half = span / 2;
    for (int q = 0; q < 4; q++)
        collect(g, c, frustum, bound, i0 + (q & 1) * half, j0 + (q >> 1) * half, half, out);
}
}

std::vector<idealSquare> idealSquares(const float* positions, std::size_t byteStride, int side,
                                      const lodCamera& camera, double bound)
{
    std::vector<idealSquare> out;
    collect({positions, byteStride, side}, camera, lodFrustum(camera), bound, 0, 0, side - 1, out);
    return out;
}

std::size_t joinedTriangles(const std::vector<idealSquare>& squares, int side)
{
    std::vector<char> corner(std::size_t(side) * std::size_t(side), 0);
    auto at = [&](int i, int j) -> char& { return corner[std::size_t(i) * std::size_t(side) + std::size_t(j)]; };
    for (const idealSquare& q : squares)
        for (int c = 0; c < 4; c++)
            at(q.i0 + (c & 1) * q.size, q.j0 + (c >> 1) * q.size) = 1;
    std::size_t triangles = 0;
    for (const idealSquare& q : squares) {
        triangles += 2;
        // Starting at 1 skips the square's own corners. A size 2 square with two size 1 neighbours
        // along one side finds one mark there, making 3 triangles.
        for (int t = 1; t < q.size; t++)
            triangles += std::size_t(at(q.i0 + t, q.j0) + at(q.i0 + t, q.j0 + q.size) + at(q.i0, q.j0 + t) +
                                     at(q.i0 + q.size, q.j0 + t));
    }
    return triangles;
}
