// bezierPatch: positions from the Bernstein basis, normals from the two partial
// derivatives, computed in double and rounded once to float.
#include "bezierPatch.h"

#include <algorithm>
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

// Bernstein values and slopes at s / steps, [control index][sample].
struct bezierPatch::basisTable {
    int order = 0, steps = 0;
    std::size_t samples = 0;   // steps + 1
    std::vector<double> value, slope;
};

// The point and its slopes along u and v, [(component * samples + t) * samples + s]
// for sample s along u and t along v.
struct bezierPatch::latticeSums {
    std::size_t samples;
    std::vector<double> p, pu, pv;
};

// The basis is tabulated once per lattice size and the sum is taken one
// direction at a time (order^3 work instead of order^4), one component at a
// time with the samples innermost, so the compiler can vectorise the loops.
void bezierPatch::lattice(int steps, patchSample* out, std::ptrdiff_t rowStride, int rows,
                          int columns) const
{
    writeSamples(sums(tabulated(order, steps)), out, rowStride, rows, columns);
}

// Kept per thread for the last lattice size asked: a landscape's tiles share it.
const bezierPatch::basisTable& bezierPatch::tabulated(int order, int steps)
{
    thread_local basisTable table;
    if (table.order == order && table.steps == steps)
        return table;
    const std::size_t n = std::size_t(order), samples = std::size_t(steps) + 1;
    std::vector<double> v(n), d(n);
    table.value.assign(n * samples, 0);
    table.slope.assign(n * samples, 0);
    for (std::size_t s = 0; s < samples; s++) {
        basis(order, double(float(s) / float(steps)), v.data(), d.data());
        for (std::size_t a = 0; a < n; a++) {
            table.value[a * samples + s] = v[a];
            table.slope[a * samples + s] = d[a];
        }
    }
    table.order = order;
    table.steps = steps;
    table.samples = samples;
    return table;
}

// Per component: along u, curve[b][s] and its u slope for each v control
// row b; then along v, the point and both slopes for each (t, s).
bezierPatch::latticeSums bezierPatch::sums(const basisTable& table) const
{
    const std::size_t n = std::size_t(order), samples = table.samples;
    latticeSums out{samples, std::vector<double>(3 * samples * samples), std::vector<double>(3 * samples * samples),
                    std::vector<double>(3 * samples * samples)};
    std::vector<double> curve(n * samples), curveSlope(n * samples);
    for (std::size_t k = 0; k < 3; k++) {
        bool constantAlongU, constantAlongV;
        constancy(k, constantAlongU, constantAlongV);
        curvesAlongU(k, table, constantAlongU, constantAlongV, curve, curveSlope);
        sumAlongV(k, table, constantAlongV, curve, curveSlope, out);
    }
    return out;
}

// Whether component k does not change along u (the grid's x) or along v
// (its z): such a component is its own curve, as the basis sums to 1 and
// its slope is 0.
void bezierPatch::constancy(std::size_t k, bool& alongU, bool& alongV) const
{
    const std::size_t n = std::size_t(order);
    alongU = alongV = true;
    for (std::size_t b = 0; b < n; b++)
        for (std::size_t a = 0; a < n; a++) {
            const double c = points[(b * n + a) * 3 + k];
            alongU = alongU && c == points[(b * n) * 3 + k];
            alongV = alongV && c == points[a * 3 + k];
        }
}

// Component k of each v control row b summed along u: curve[b][s], and its
// u slope curveSlope[b][s].
void bezierPatch::curvesAlongU(std::size_t k, const basisTable& table, bool constantAlongU, bool constantAlongV,
                               std::vector<double>& curve, std::vector<double>& curveSlope) const
{
    const std::size_t n = std::size_t(order), samples = table.samples;
    std::fill(curve.begin(), curve.end(), 0.0);
    std::fill(curveSlope.begin(), curveSlope.end(), 0.0);
    for (std::size_t b = 0; b < n; b++) {
        double* c = &curve[b * samples];
        double* cs = &curveSlope[b * samples];
        if (constantAlongU) {
            std::fill(c, c + samples, points[(b * n) * 3 + k]);
            continue;
        }
        if (constantAlongV && b > 0) {
            std::copy(curve.begin(), curve.begin() + std::ptrdiff_t(samples), c);
            std::copy(curveSlope.begin(), curveSlope.begin() + std::ptrdiff_t(samples), cs);
            continue;
        }
        for (std::size_t a = 0; a < n; a++) {
            const double control = points[(b * n + a) * 3 + k];
            const double* va = &table.value[a * samples];
            const double* sa = &table.slope[a * samples];
            for (std::size_t s = 0; s < samples; s++) {
                c[s] += va[s] * control;
                cs[s] += sa[s] * control;
            }
        }
    }
}

// The curves summed along v into component k of the point and its slopes.
void bezierPatch::sumAlongV(std::size_t k, const basisTable& table, bool constantAlongV,
                            const std::vector<double>& curve, const std::vector<double>& curveSlope,
                            latticeSums& out)
{
    const std::size_t n = std::size_t(table.order), samples = table.samples;
    for (std::size_t t = 0; t < samples; t++) {
        double* pt = &out.p[(k * samples + t) * samples];
        double* put = &out.pu[(k * samples + t) * samples];
        double* pvt = &out.pv[(k * samples + t) * samples];
        if (constantAlongV) {
            std::copy(curve.begin(), curve.begin() + std::ptrdiff_t(samples), pt);
            std::copy(curveSlope.begin(), curveSlope.begin() + std::ptrdiff_t(samples), put);
            std::fill(pvt, pvt + samples, 0.0);
            continue;
        }
        std::fill(pt, pt + samples, 0.0);
        std::fill(put, put + samples, 0.0);
        std::fill(pvt, pvt + samples, 0.0);
        for (std::size_t b = 0; b < n; b++) {
            const double w = table.value[b * samples + t], d = table.slope[b * samples + t];
            const double* c = &curve[b * samples];
            const double* cs = &curveSlope[b * samples];
            for (std::size_t s = 0; s < samples; s++) {
                pt[s] += w * c[s];
                put[s] += w * cs[s];
                pvt[s] += d * c[s];
            }
        }
    }
}

// Each sample rounded once to float, its normal from the two slopes.
void bezierPatch::writeSamples(const latticeSums& sums, patchSample* out, std::ptrdiff_t rowStride, int rows,
                               int columns)
{
    const std::size_t samples = sums.samples;
    const std::size_t rowsOut = rows < 0 ? samples : std::size_t(rows);
    const std::size_t columnsOut = columns < 0 ? samples : std::size_t(columns);
    for (std::size_t t = 0; t < rowsOut; t++)
        for (std::size_t s = 0; s < columnsOut; s++) {
            double position[3], du[3], dv[3];
            for (std::size_t k = 0; k < 3; k++) {
                const std::size_t at = (k * samples + t) * samples + s;
                position[k] = sums.p[at];
                du[k] = sums.pu[at];
                dv[k] = sums.pv[at];
            }
            out[std::ptrdiff_t(t) * rowStride + std::ptrdiff_t(s)] = sample(position, du, dv);
        }
}
