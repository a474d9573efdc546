// bezierPatch: positions from the Bernstein basis, normals from the two partial
// derivatives, computed in double and rounded once to float.
#include "bezierPatch.h"

#include <cmath>

bezierPatch::bezierPatch(const vertexVector* first, int order, std::ptrdiff_t uStride,
                         std::ptrdiff_t vStride)
    : order(order), points(std::size_t(order) * std::size_t(order) * 3)
{
    for (int b = 0; b < order; b++)
        for (int a = 0; a < order; a++) {
            const vertexVector& p = first[a * uStride + b * vStride];
            double* to = &points[(std::size_t(b) * std::size_t(order) + std::size_t(a)) * 3];
            to[0] = p.x;
            to[1] = p.y;
            to[2] = p.z;
        }
}

void bezierPatch::basis(int order, double t, double* values, double* derivatives)
{
    const int degree = order - 1;
    // Binomial coefficients by one row of Pascal's triangle.
    std::vector<double> binomial(std::size_t(order), 1.0);
    for (int k = 1; k < degree; k++)
        binomial[std::size_t(k)] = binomial[std::size_t(k - 1)] * (degree - k + 1) / k;
    auto power = [](double x, int e) { return e <= 0 ? 1.0 : std::pow(x, e); };
    for (int k = 0; k <= degree; k++) {
        double c = binomial[std::size_t(k)];
        values[k] = c * power(t, k) * power(1 - t, degree - k);
        // d/dt of t^k (1-t)^(n-k) = k t^(k-1) (1-t)^(n-k) - (n-k) t^k (1-t)^(n-k-1)
        double left = k > 0 ? k * power(t, k - 1) * power(1 - t, degree - k) : 0.0;
        double right = k < degree ? (degree - k) * power(t, k) * power(1 - t, degree - k - 1) : 0.0;
        derivatives[k] = c * (left - right);
    }
}

patchSample bezierPatch::sample(const double position[3], const double du[3], const double dv[3])
{
    patchSample s;
    double n[3] = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2],
                   du[0] * dv[1] - du[1] * dv[0]};
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; k++) {
        s.position[k] = float(position[k]);
        s.normal[k] = float(length > 0 ? n[k] / length : n[k]);
    }
    return s;
}

patchSample bezierPatch::at(float u, float v) const
{
    const std::size_t n = std::size_t(order);
    std::vector<double> bu(n), du(n), bv(n), dv(n);
    basis(order, u, bu.data(), du.data());
    basis(order, v, bv.data(), dv.data());
    double p[3] = {0, 0, 0}, pu[3] = {0, 0, 0}, pv[3] = {0, 0, 0};
    for (int b = 0; b < order; b++)
        for (int a = 0; a < order; a++)
            for (int k = 0; k < 3; k++) {
                double c = point(a, b, k);
                p[k] += bu[std::size_t(a)] * bv[std::size_t(b)] * c;
                pu[k] += du[std::size_t(a)] * bv[std::size_t(b)] * c;
                pv[k] += bu[std::size_t(a)] * dv[std::size_t(b)] * c;
            }
    return sample(p, pu, pv);
}

// The basis is tabulated once for the lattice's parameters and the sum is
// taken one direction at a time: order^3 work per lattice row instead of order^4.
void bezierPatch::lattice(int steps, patchSample* out, std::ptrdiff_t rowStride) const
{
    const std::size_t n = std::size_t(order), samples = std::size_t(steps) + 1;
    std::vector<double> value(samples * n), slope(samples * n);
    for (std::size_t s = 0; s < samples; s++)
        basis(order, double(float(s) / float(steps)), &value[s * n], &slope[s * n]);

    // Along u first: for each v control row b and u sample s, the curve point and its u slope.
    std::vector<double> curve(n * samples * 3), curveSlope(n * samples * 3);
    for (std::size_t b = 0; b < n; b++)
        for (std::size_t s = 0; s < samples; s++) {
            double c[3] = {0, 0, 0}, d[3] = {0, 0, 0};
            for (std::size_t a = 0; a < n; a++) {
                const double* p = &points[(b * n + a) * 3];
                for (int k = 0; k < 3; k++) {
                    c[k] += value[s * n + a] * p[k];
                    d[k] += slope[s * n + a] * p[k];
                }
            }
            for (int k = 0; k < 3; k++) {
                curve[(b * samples + s) * 3 + std::size_t(k)] = c[k];
                curveSlope[(b * samples + s) * 3 + std::size_t(k)] = d[k];
            }
        }
    // Then along v.
    for (std::size_t t = 0; t < samples; t++)
        for (std::size_t s = 0; s < samples; s++) {
            double p[3] = {0, 0, 0}, pu[3] = {0, 0, 0}, pv[3] = {0, 0, 0};
            for (std::size_t b = 0; b < n; b++) {
                const double* c = &curve[(b * samples + s) * 3];
                const double* d = &curveSlope[(b * samples + s) * 3];
                for (int k = 0; k < 3; k++) {
                    p[k] += value[t * n + b] * c[k];
                    pu[k] += value[t * n + b] * d[k];
                    pv[k] += slope[t * n + b] * c[k];
                }
            }
            out[std::ptrdiff_t(t) * rowStride + std::ptrdiff_t(s)] = sample(p, pu, pv);
        }
}
