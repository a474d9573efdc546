// bezierBorder: the mean of the two patches' slopes at each border sample.
#include "bezierBorder.h"

#include <cmath>
#include <vector>

namespace {
// How the border's samples fall on its patches: `order` control points a
// patch (patchCells + 1), `steps` samples a patch side.
struct patchLayout {
    int patchCells;
    int steps;
};

patchLayout layoutOf(const surfaceSamples& surface, int cells)
{
    if (surface.side == cells + 1)
        return {surface.patchCells, surface.patchCells};
    return {cells, surface.side - 1};   // one patch through every point
}

// The slopes at a border sample: along the border, and across it from the
// lower side to the higher, as two-dimensional (distance, height) pairs.
struct slopes {
    double along[2];
    double across[2];
};

// Border sample s of a border whose point k's height is row(0, k), and the
// heights of the rows beside it row(-1, k) and row(1, k).
template <class Rows>
slopes slopesAt(int s, const patchLayout& p, float spacing, const Rows& row)
{
    auto point = [&](int k) { return row(0, k); };
    const int patch = s == 0 ? 0 : (s - 1) / p.steps, local = s - patch * p.steps;
    const int first = patch * p.patchCells, order = p.patchCells + 1, degree = p.patchCells;
    std::vector<double> value(static_cast<std::size_t>(order)), slope(static_cast<std::size_t>(order));
    bezierPatch::basis(order, double(local) / p.steps, value.data(), slope.data());
    slopes out{{0, 0}, {0, 0}};
    if (local == 0 || local == p.steps) {
        // A patch's end: the mean of the two patches meeting there.
        const int k = first + (local == 0 ? 0 : degree);
        out.along[0] = degree * double(spacing);
        out.along[1] = degree / 2.0 * (double(point(k + 1)) - double(point(k - 1)));
    } else {
        for (int k = 0; k < order; k++) {
            out.along[0] += slope[std::size_t(k)] * double(k) * double(spacing);
            out.along[1] += slope[std::size_t(k)] * double(point(first + k));
        }
    }
    for (int k = 0; k < order; k++) {
        out.across[0] += value[std::size_t(k)] * 2 * double(spacing);
        out.across[1] += value[std::size_t(k)] * (double(row(1, first + k)) - double(row(-1, first + k)));
    }
    out.across[0] *= degree / 2.0;
    out.across[1] *= degree / 2.0;
    return out;
}

// The unit normal du x dv, as bezierPatch takes it (zero when that vanishes).
void setNormal(patchSample& sample, const double du[3], const double dv[3])
{
    const double n[3] = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2], du[0] * dv[1] - du[1] * dv[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; k++)
        sample.normal[k] = float(length > 0 ? n[k] / length : n[k]);
}
}

// Patches take u along j (z) and v along i (x). On a border i = const the
// slope along it is du and across it dv; on a border j = const the other way.
void matchBorderNormals(surfaceSamples& surface, int cells, float spacing,
                        const std::function<float(int i, int j)>& height)
{
    const patchLayout p = layoutOf(surface, cells);
    const int last = surface.side - 1;
    for (int border : {0, cells})
        for (int s = 0; s <= last; s++) {
            const int a = border == 0 ? 0 : last;
            const slopes x = slopesAt(s, p, spacing, [&](int d, int k) { return height(border + d, k); });
            const double du[3] = {0, x.along[1], x.along[0]}, dv[3] = {x.across[0], x.across[1], 0};
            setNormal(surface.lattice[std::size_t(a) * std::size_t(surface.side) + std::size_t(s)], du, dv);
            const slopes z = slopesAt(s, p, spacing, [&](int d, int k) { return height(k, border + d); });
            const double zu[3] = {0, z.across[1], z.across[0]}, zv[3] = {z.along[0], z.along[1], 0};
            setNormal(surface.lattice[std::size_t(s) * std::size_t(surface.side) + std::size_t(a)], zu, zv);
        }
}
