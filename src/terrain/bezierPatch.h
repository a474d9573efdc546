// bezierPatch: a tensor-product Bezier patch evaluated on the CPU with the same
// mathematics as GL's two-dimensional evaluator with automatic normals, so the
// surface is computed once per landscape instead of by GL in every frame.
#ifndef BEZIERPATCH_H
#define BEZIERPATCH_H

#include <cstddef>
#include <vector>

#include "vertexVector.h"

// One evaluated point: the position and the unit normal dP/du x dP/dv (zero
// where that cross product vanishes, as GL leaves it).
struct patchSample {
    float position[3];
    float normal[3];
};

class bezierPatch {
public:
    // order x order control points read from `first`: the point for u index a
    // and v index b is first[a * uStride + b * vStride] (strides in points).
    // The terrain passes u along j (z) and v along i (x), so the normals point up.
    bezierPatch(const vertexVector* first, int order, std::ptrdiff_t uStride,
                std::ptrdiff_t vStride);

    patchSample at(float u, float v) const;

    // The (steps + 1)^2 samples at u = b / steps, v = a / steps, written to
    // out[a * rowStride + b] (a along v, b along u); only a < rows and
    // b < columns where those are given.
    void lattice(int steps, patchSample* out, std::ptrdiff_t rowStride, int rows = -1,
                 int columns = -1) const;

    // Bernstein values B(k, order - 1)(t) for k = 0..order-1, and their derivatives.
    static void basis(int order, double t, double* values, double* derivatives);

private:
    int order;
    std::vector<double> points;   // [v index][u index][component], as doubles

    double point(int a, int b, int k) const
    {
        return points[(std::size_t(b) * std::size_t(order) + std::size_t(a)) * 3 + std::size_t(k)];
    }
    static patchSample sample(const double position[3], const double du[3], const double dv[3]);

    // The steps of lattice(): the basis at every sample, the sums over the
    // control points, the samples written out.
    struct basisTable;
    struct latticeSums;
    static const basisTable& tabulated(int order, int steps);
    latticeSums sums(const basisTable& table) const;
    void constancy(std::size_t k, bool& alongU, bool& alongV) const;
    void curvesAlongU(std::size_t k, const basisTable& table, bool constantAlongU, bool constantAlongV,
                      std::vector<double>& curve, std::vector<double>& curveSlope) const;
    static void sumAlongV(std::size_t k, const basisTable& table, bool constantAlongV,
                          const std::vector<double>& curve, const std::vector<double>& curveSlope,
                          latticeSums& out);
    static void writeSamples(const latticeSums& sums, patchSample* out, std::ptrdiff_t rowStride, int rows,
                             int columns);
};

#endif
