// restrictedQuadtree: a triangulation of the grid that follows its error
// square by square, so that an isolated spike costs its own triangles and
// not its neighbourhood's. Every square of the grid's quadtree (sizes 1, 2,
// 4 ... cells) is drawn either as its four quarters or as the grid's own two
// triangles over its corners, split along the diagonal (1, 0)-(0, 1) as the
// grid's cells are; where a neighbour of the same size is split, the shared
// side's midpoint is a vertex too and the triangle on that side becomes two
// (fans inside each triangle, never across the diagonal). No GL.
//
// Errors are measured once per landscape: each square's is the largest
// height difference between the grid points in it and its triangulation
// with each set of midpoints, then raised to the errors of its quarters and
// of the quarters of its neighbours that touch it. A square splits when its
// error exceeds its threshold with the midpoints of the neighbours that
// could split (those whose error over every set exceeds their threshold):
// a square drawn whole is within its threshold as drawn (judged over every
// set instead, diamond-square's views drew up to 3 % more triangles). The split squares
// always form a balanced quadtree (neighbours differ by at most one size),
// and with thresholds that never fall from a square to its quarters and
// neighbours' quarters the triangulation has no T-junction: parts of the
// grid with different thresholds meet without cracks, with nothing hung
// between them.
#ifndef RESTRICTEDQUADTREE_H
#define RESTRICTEDQUADTREE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mappedAllocator.h"

class restrictedQuadtree {
public:
    // A square drawn whole: its two triangles, and the midpoints of the
    // sides (skirtSides bits: low i, high i, low j, high j) whose neighbour
    // is split.
    struct leaf {
        int i0, j0, size;
        int midpoints;
    };

    // Measures the squares of a lattice of side = 2^n + 1 points, point
    // (i, j)'s height at positions[(i * side + j) * byteStride / 4 + 1].
    void build(const float* positions, std::size_t byteStride, int side);
    int cells() const { return cellCount; }
    // The raised error of the square of size cells from (i0, j0), over every
    // set of midpoints; 0 for a cell.
    float error(int i0, int j0, int size) const;
    // The raised error with at most the midpoints given (leaf::midpoints bits).
    float errorWith(int i0, int j0, int size, int midpoints) const;

    // Whether the square splits under the thresholds (threshold(i0, j0, size)).
    template <class Threshold>
    bool splits(int i0, int j0, int size, const Threshold& threshold) const
    {
        if (size < 2)
            return false;
        const float limit = threshold(i0, j0, size);
        if (error(i0, j0, size) <= limit)
            return false;
        return errorWith(i0, j0, size, possibleMidpoints(i0, j0, size, threshold)) > limit;
    }
    // The leaves below the square (itself when it does not split), in
    // quarter order (low i low j, high i low j, low i high j, high i high j).
    template <class Threshold>
    void leaves(int i0, int j0, int size, const Threshold& threshold, std::vector<leaf>& out) const
    {
        if (!splits(i0, j0, size, threshold)) {
            out.push_back({i0, j0, size, midpointsOf(i0, j0, size, threshold)});
            return;
        }
        const int half = size / 2;
        for (int q = 0; q < 4; q++)
            leaves(i0 + (q & 1) * half, j0 + (q >> 1) * half, half, threshold, out);
    }
    // A name for the leaves below the square: two sets of leaves with the
    // same name are, but for a 64-bit hash's collisions, the same.
    template <class Threshold>
    std::uint64_t layout(int i0, int j0, int size, const Threshold& threshold) const
    {
        if (!splits(i0, j0, size, threshold)) {
            const std::uint64_t word = std::uint64_t(std::uint32_t(i0)) << 40 ^ std::uint64_t(std::uint32_t(j0)) << 16 ^
                                       std::uint64_t(size) << 4 ^ std::uint64_t(midpointsOf(i0, j0, size, threshold));
            return mix(word);
        }
        const int half = size / 2;
        std::uint64_t h = 0x9e3779b97f4a7c15ull;
        for (int q = 0; q < 4; q++)
            h = mix(h ^ layout(i0 + (q & 1) * half, j0 + (q >> 1) * half, half, threshold)) + std::uint64_t(q);
        return h;
    }
    // Which sides of a square drawn whole have a split neighbour.
    template <class Threshold>
    int midpointsOf(int i0, int j0, int size, const Threshold& threshold) const
    {
        if (size == 1)
            return 0;
        auto split = [&](int i, int j) {
            return i >= 0 && j >= 0 && i < cellCount && j < cellCount && splits(i, j, size, threshold);
        };
        return (split(i0 - size, j0) ? 1 : 0) | (split(i0 + size, j0) ? 2 : 0) |
               (split(i0, j0 - size) ? 4 : 0) | (split(i0, j0 + size) ? 8 : 0);
    }
    // The sides whose neighbour of the same size may split: its error over
    // every set of midpoints exceeds its threshold. Every neighbour that
    // splits is among them.
    template <class Threshold>
    int possibleMidpoints(int i0, int j0, int size, const Threshold& threshold) const
    {
        auto may = [&](int i, int j) {
            return i >= 0 && j >= 0 && i < cellCount && j < cellCount && error(i, j, size) > threshold(i, j, size);
        };
        return (may(i0 - size, j0) ? 1 : 0) | (may(i0 + size, j0) ? 2 : 0) | (may(i0, j0 - size) ? 4 : 0) |
               (may(i0, j0 + size) ? 8 : 0);
    }
    // Triangles a leaf is drawn with.
    static int trianglesOf(const leaf& l);
    // Calls triangle(a, b, c) for each of the leaf's triangles, each corner a
    // grid point (i, j) given as i * (cells + 1) + j, turned as the grid's
    // triangles are.
    template <class Emit>
    void triangulate(const leaf& l, Emit triangle) const;

    std::size_t bytes() const;

private:
    static std::uint64_t mix(std::uint64_t x)
    {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ull;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    }
    int cellCount = 0;
    // levels[k]: the squares of size 2^(k+1), in rows of constant i.
    std::vector<mappedVector<float>> levels;
    // Per square of levels[k], its raised error with each set of midpoints
    // of each triangle (triangle 0's sets, then triangle 1's: none, the
    // first leg's, the second's, both), each as a share of the raised error
    // in 255ths, rounded up.
    std::vector<mappedVector<std::array<std::uint8_t, 8>>> shares;
    int levelOf(int size) const;

    struct cornerPoint {
        int i, j;
    };
    template <class Emit>
    void fan(cornerPoint r, cornerPoint p, cornerPoint q, bool midP, bool midQ, Emit& triangle) const;
    void measureLevel(const float* positions, std::size_t stride, int level);
    float raised(int i0, int j0, int size) const;
    void keep(int level, std::size_t k, std::array<float, 8>& own, float finer);
};

// Inside the right triangle r (right angle), p, q: either leg may carry its
// midpoint. Each triangle keeps the grid triangle's turn; without midpoints
// it is the grid's p q r.
template <class Emit>
void restrictedQuadtree::fan(cornerPoint r, cornerPoint p, cornerPoint q, bool midP, bool midQ,
                             Emit& triangle) const
{
    const std::uint32_t row = std::uint32_t(cellCount + 1);
    auto at = [&](cornerPoint c) { return std::uint32_t(c.i) * row + std::uint32_t(c.j); };
    const cornerPoint mp{(r.i + p.i) / 2, (r.j + p.j) / 2}, mq{(r.i + q.i) / 2, (r.j + q.j) / 2};
    if (!midP && !midQ) {
        triangle(at(p), at(q), at(r));
    } else if (midP && !midQ) {
        triangle(at(mp), at(q), at(r));
        triangle(at(p), at(q), at(mp));
    } else if (!midP && midQ) {
        triangle(at(p), at(mq), at(r));
        triangle(at(p), at(q), at(mq));
    } else {
        triangle(at(mp), at(mq), at(r));
        triangle(at(p), at(q), at(mp));
        triangle(at(mp), at(q), at(mq));
    }
}

template <class Emit>
void restrictedQuadtree::triangulate(const leaf& l, Emit triangle) const
{
    const int s = l.size;
    const cornerPoint a{l.i0, l.j0}, b{l.i0 + s, l.j0}, c{l.i0, l.j0 + s}, d{l.i0 + s, l.j0 + s};
    // The grid's triangle 0 is b c a, triangle 1 is c b d.
    fan(a, b, c, l.midpoints & 4, l.midpoints & 1, triangle);
    fan(d, c, b, l.midpoints & 8, l.midpoints & 2, triangle);
}

#endif
