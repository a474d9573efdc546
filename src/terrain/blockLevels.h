// blockLevels: the level of detail's choice for an adaptive triangulation:
// per block of the grid, a level on a ladder of height errors (0, then
// finestError times powers of 2^(1/16)), and for any square of
// the grid the threshold it splits above: the smallest of the blocks' within
// its own size of it. That threshold never falls from a square to its
// quarters or its neighbours' quarters, which keeps the triangulation
// (restrictedQuadtree) free of cracks between blocks of different levels.
// No GL.
#ifndef BLOCKLEVELS_H
#define BLOCKLEVELS_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

struct blockLevels {
    static constexpr float finestError = 0.002f;   // a pixel's worth at the near plane
    // Each level's error is 2^(1/16) times the last's: a block draws at most
    // that much finer than it needs (steps of 2^(1/8) drew 2-7 % more
    // triangles), for more levels to compile while moving.
    static constexpr float stepsPerDoubling = 16;
    static constexpr int ladder = 254;                 // levels 0 .. ladder - 1, up to 110 units
    static constexpr std::uint8_t unbound = 255;       // a block that asks for nothing: out of view

    int perSide = 0;      // blocks a side
    int blockCells = 16;  // cells a side of a block
    std::vector<std::uint8_t> level;   // per block, rows of constant i
    // When clipSpan > 0, only the blocks in the square of clipSpan cells from
    // (clipI0, clipJ0) count: a piece triangulated as if alone, which shows
    // the cracks the thresholds otherwise keep shut.
    int clipI0 = 0, clipJ0 = 0, clipSpan = 0;

    static float threshold(int k)
    {
        if (k >= ladder)
            return 1e30f;
        return thresholds()[std::size_t(k)];
    }
    // The coarsest level whose error, at scale pixels per unit, is within pixels.
    static int coarsestWithin(double scale, double pixels)
    {
        const double allowed = pixels / scale;
        if (!(allowed >= double(threshold(1))))
            return 0;
        // From the logarithm, then put right for its rounding.
        int k = std::min(ladder - 1, 1 + int(std::log2(allowed / double(finestError)) * stepsPerDoubling));
        while (k > 0 && double(threshold(k)) * scale > pixels)
            k--;
        while (k + 1 < ladder && double(threshold(k + 1)) * scale <= pixels)
            k++;
        return k;
    }
    std::uint8_t& at(int ci, int cj) { return level[std::size_t(ci * perSide + cj)]; }
    std::uint8_t at(int ci, int cj) const { return level[std::size_t(ci * perSide + cj)]; }

    // Sums the levels up for finestNear: pyramid[p] holds the finest level
    // of each aligned square of 2^p chunks. Call once the levels are set.
    void summarise()
    {
        pyramid.assign(1, level);
        for (int n = perSide; n > 1; n /= 2) {
            const std::vector<std::uint8_t>& finer = pyramid.back();
            std::vector<std::uint8_t> coarser(std::size_t(n / 2) * std::size_t(n / 2));
            for (int a = 0; a < n / 2; a++)
                for (int b = 0; b < n / 2; b++) {
                    auto at = [&](int i, int j) { return finer[std::size_t(i * n + j)]; };
                    coarser[std::size_t(a * (n / 2) + b)] = std::min(
                        {at(2 * a, 2 * b), at(2 * a + 1, 2 * b), at(2 * a, 2 * b + 1), at(2 * a + 1, 2 * b + 1)});
                }
            pyramid.push_back(std::move(coarser));
        }
    }

    // The finest level of the blocks within size cells of the square.
    int finestNear(int i0, int j0, int size) const
    {
        if (clipSpan == 0 && size >= blockCells && !pyramid.empty())
            return finestAround(i0, j0, size);
        auto range = [&](int from, int& first, int& last) {
            first = std::max(0, (from - size) / blockCells);
            last = std::min(perSide - 1, (from + 2 * size - 1) / blockCells);
        };
        int ci0, ci1, cj0, cj1;
        range(i0, ci0, ci1);
        range(j0, cj0, cj1);
        if (clipSpan > 0) {
            ci0 = std::max(ci0, clipI0 / blockCells);
            cj0 = std::max(cj0, clipJ0 / blockCells);
            ci1 = std::min(ci1, (clipI0 + clipSpan) / blockCells - 1);
            cj1 = std::min(cj1, (clipJ0 + clipSpan) / blockCells - 1);
        }
        int finest = unbound;
        for (int ci = ci0; ci <= ci1; ci++)
            for (int cj = cj0; cj <= cj1; cj++)
                finest = std::min(finest, int(at(ci, cj)));
        return finest;
    }
    float operator()(int i0, int j0, int size) const { return threshold(finestNear(i0, j0, size)); }

private:
    std::vector<std::vector<std::uint8_t>> pyramid;

    static const std::vector<float>& thresholds()
    {
        static const std::vector<float> table = [] {
            std::vector<float> t(std::size_t(ladder), 0.0f);
            for (int k = 1; k < ladder; k++)
                t[std::size_t(k)] = finestError * std::exp2(float(k - 1) / stepsPerDoubling);
            return t;
        }();
        return table;
    }

    // A square of whole blocks, aligned to its size: the 3 x 3 squares of its
    // size around it, read from the pyramid.
    int finestAround(int i0, int j0, int size) const
    {
        int p = 0;
        while ((blockCells << p) < size)
            p++;
        const int n = perSide >> p, a = i0 / size, b = j0 / size;
        const std::vector<std::uint8_t>& layer = pyramid[std::size_t(p)];
        int finest = unbound;
        for (int i = std::max(0, a - 1); i <= std::min(n - 1, a + 1); i++)
            for (int j = std::max(0, b - 1); j <= std::min(n - 1, b + 1); j++)
                finest = std::min(finest, int(layer[std::size_t(i * n + j)]));
        return finest;
    }
};

#endif
