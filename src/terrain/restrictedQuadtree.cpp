// restrictedQuadtree: each square's error with each set of midpoints it can be
// drawn with, measured level by level and raised so that splits stay balanced.
#include "restrictedQuadtree.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "parallelRows.h"

namespace {
// A plane over a square's local coordinates (u along i, w along j).
struct plane {
    float a, b, c;
    float at(int u, int w) const { return a * float(u) + b * float(w) + c; }
};

struct localPoint {
    int u, w;
    float h;
};

plane through(const localPoint& p, const localPoint& q, const localPoint& r)
{
    const float u1 = float(q.u - p.u), w1 = float(q.w - p.w), h1 = q.h - p.h;
    const float u2 = float(r.u - p.u), w2 = float(r.w - p.w), h2 = r.h - p.h;
    const float det = u1 * w2 - u2 * w1;
    const float a = (h1 * w2 - h2 * w1) / det, b = (u1 * h2 - u2 * h1) / det;
    return {a, b, p.h - a * float(p.u) - b * float(p.w)};
}

// The right triangle r, p = r + s along u, q = r + s along w, in its own
// coordinates, and the planes of every way it can be drawn (see fan()).
struct rightTriangle {
    int s;
    plane whole, nearP, farP, nearQ, farQ, corner, middle;

    rightTriangle(int size, float hr, float hp, float hq, float hmp, float hmq) : s(size)
    {
        const int h = s / 2;
        const localPoint r{0, 0, hr}, p{s, 0, hp}, q{0, s, hq}, mp{h, 0, hmp}, mq{0, h, hmq};
        whole = through(r, p, q);
        nearP = through(r, mp, q);
        farP = through(mp, p, q);
        nearQ = through(r, p, mq);
        farQ = through(mq, p, q);
        corner = through(r, mp, mq);
        middle = through(mq, mp, q);
    }
    // Raises worst[0 .. 3] to the height difference at (u, w), u + w <= s,
    // with no midpoint, p's, q's and both.
    void include(int u, int w, float y, float* worst) const
    {
        const int h = s / 2;
        const float withP = 2 * u + w <= s ? nearP.at(u, w) : farP.at(u, w);
        const float withQ = u + 2 * w <= s ? nearQ.at(u, w) : farQ.at(u, w);
        const float both = u + w <= h ? corner.at(u, w) : 2 * u + w >= s ? farP.at(u, w) : middle.at(u, w);
        worst[0] = std::max(worst[0], std::fabs(y - whole.at(u, w)));
        worst[1] = std::max(worst[1], std::fabs(y - withP));
        worst[2] = std::max(worst[2], std::fabs(y - withQ));
        worst[3] = std::max(worst[3], std::fabs(y - both));
    }
};

// A drawing with some midpoints may be drawn with fewer of them: each set's
// error is the largest of its subsets'.
void spanSubsets(float* worst)
{
    worst[1] = std::max(worst[1], worst[0]);
    worst[2] = std::max(worst[2], worst[0]);
    worst[3] = std::max({worst[3], worst[1], worst[2]});
}

// The share of whole, in 255ths, that is at least part.
std::uint8_t shareOf(float part, float whole)
{
    if (!(whole > 0))
        return 0;
    int q = std::min(255, int(std::ceil(part / whole * 255.0f)));
    while (q < 255 && whole * float(q) / 255.0f < part)
        q++;
    return std::uint8_t(q);
};
}

void restrictedQuadtree::build(const float* positions, std::size_t byteStride, int side)
{
    assert(byteStride % sizeof(float) == 0);
    cellCount = side - 1;
    levels.clear();
    shares.clear();
    for (int size = 2; size <= cellCount; size *= 2) {
        const std::size_t count = std::size_t(cellCount / size) * std::size_t(cellCount / size);
        levels.emplace_back(count, 0.0f);
        shares.emplace_back(count);
        measureLevel(positions, byteStride / sizeof(float), int(levels.size()) - 1);
    }
}

int restrictedQuadtree::levelOf(int size) const
{
    int level = 0;
    while ((2 << level) < size)
        level++;
    return level;
}

float restrictedQuadtree::error(int i0, int j0, int size) const
{
    if (size < 2)
        return 0;
    const int perSide = cellCount / size;
    return levels[std::size_t(levelOf(size))][std::size_t(i0 / size) * std::size_t(perSide) + std::size_t(j0 / size)];
}

float restrictedQuadtree::errorWith(int i0, int j0, int size, int midpoints) const
{
    if (size < 2)
        return 0;
    const int level = levelOf(size), perSide = cellCount / size;
    const std::size_t k = std::size_t(i0 / size) * std::size_t(perSide) + std::size_t(j0 / size);
    const float whole = levels[std::size_t(level)][k];
    const std::array<std::uint8_t, 8>& share = shares[std::size_t(level)][k];
    // Triangle 0's legs carry the low-j and low-i midpoints, triangle 1's the high-j and high-i ones.
    const int low = (midpoints & 4 ? 1 : 0) | (midpoints & 1 ? 2 : 0);
    const int high = (midpoints & 8 ? 1 : 0) | (midpoints & 2 ? 2 : 0);
    const int most = std::max(share[std::size_t(low)], share[std::size_t(4 + high)]);
    return most == 255 ? whole : whole * float(most) / 255.0f;
}

// Every square of the level against each of its drawings: its two triangles
// with or without each side's midpoint.
void restrictedQuadtree::measureLevel(const float* positions, std::size_t stride, int level)
{
    const int s = 2 << level, h = s / 2, perSide = cellCount / s, side = cellCount + 1;
    auto y = [&](int i, int j) { return positions[(std::size_t(i) * std::size_t(side) + std::size_t(j)) * stride + 1]; };
    parallelRows(perSide, cellCount >= 256, [&](int si) {
        for (int sj = 0; sj < perSide; sj++) {
            const int i0 = si * s, j0 = sj * s;
            // Triangle 0 from (i0, j0) along +i and +j, triangle 1 from the far corner back.
            const rightTriangle low(s, y(i0, j0), y(i0 + s, j0), y(i0, j0 + s), y(i0 + h, j0), y(i0, j0 + h));
            const rightTriangle high(s, y(i0 + s, j0 + s), y(i0, j0 + s), y(i0 + s, j0), y(i0 + h, j0 + s),
                                     y(i0 + s, j0 + h));
            std::array<float, 8> worst{};
            for (int di = 0; di <= s; di++)
                for (int dj = 0; dj <= s; dj++) {
                    const float height = y(i0 + di, j0 + dj);
                    if (di + dj <= s)
                        low.include(di, dj, height, &worst[0]);
                    if (di + dj >= s)
                        high.include(s - di, s - dj, height, &worst[4]);
                }
            spanSubsets(&worst[0]);
            spanSubsets(&worst[4]);
            keep(level, std::size_t(si) * std::size_t(perSide) + std::size_t(sj), worst, raised(i0, j0, s));
        }
    });
}

// A square is at least as far off as its quarters and as the quarters of its
// neighbours that touch it, whatever its midpoints: whenever one of those
// may split, so does it. The finer level is whole before this one is measured.
float restrictedQuadtree::raised(int i0, int j0, int s) const
{
    const int h = s / 2;
    auto finer = [&](int i, int j) {
        return i < 0 || j < 0 || i >= cellCount || j >= cellCount ? 0.0f : error(i, j, h);
    };
    float e = 0;
    for (int q = 0; q < 4; q++)
        e = std::max(e, finer(i0 + (q & 1) * h, j0 + (q >> 1) * h));
    for (int t = 0; t < 2; t++)
        e = std::max({e, finer(i0 - h, j0 + t * h), finer(i0 + s, j0 + t * h), finer(i0 + t * h, j0 - h),
                      finer(i0 + t * h, j0 + s)});
    return e;
}

// Square k of the level: its errors with each set of midpoints raised to
// those it inherits, kept as the largest and each set's share of it.
void restrictedQuadtree::keep(int level, std::size_t k, std::array<float, 8>& own, float finer)
{
    for (float& e : own)
        e = std::max(e, finer);
    float& whole = levels[std::size_t(level)][k];
    whole = std::max(own[3], own[7]);
    for (std::size_t v = 0; v < 8; v++)
        shares[std::size_t(level)][k][v] = shareOf(own[v], whole);
}

int restrictedQuadtree::trianglesOf(const leaf& l)
{
    int n = 2;
    for (int bit = 1; bit <= 8; bit <<= 1)
        n += l.midpoints & bit ? 1 : 0;
    return n;
}

std::size_t restrictedQuadtree::bytes() const
{
    std::size_t b = 0;
    for (const auto& level : levels)
        b += level.capacity() * sizeof(float);
    for (const auto& level : shares)
        b += level.capacity() * sizeof(level[0]);
    return b;
}
