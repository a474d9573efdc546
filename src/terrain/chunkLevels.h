// chunkLevels: the level of detail's choice for an adaptive triangulation:
// per chunk of the grid, a level on a ladder of height errors (0, then
// finestError times powers of 2^(1/8)), and for any square of
// the grid the threshold it splits above: the smallest of the chunks' within
// its own size of it. That threshold never falls from a square to its
// quarters or its neighbours' quarters, which keeps the triangulation
// (restrictedQuadtree) free of cracks between chunks of different levels.
// No GL.
#ifndef CHUNKLEVELS_H
#define CHUNKLEVELS_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct chunkLevels {
    static constexpr float finestError = 0.002f;   // a pixel's worth at the near plane
    // Each level's error is 2^(1/8) times the last's: a chunk draws at most
    // that much finer than it needs, for more levels to compile while moving.
    static constexpr float stepsPerDoubling = 8;
    static const int ladder = 128;                  // levels 0 .. ladder - 1
    static constexpr std::uint8_t unbound = 255;       // a chunk that asks for nothing: out of view

    int perSide = 0;
    int chunkCells = 16;
    std::vector<std::uint8_t> level;   // per chunk, rows of constant i
    // When clipSpan > 0, only the chunks in the square of clipSpan cells from
    // (clipI0, clipJ0) count: a piece triangulated as if alone, which shows
    // the cracks the thresholds otherwise keep shut.
    int clipI0 = 0, clipJ0 = 0, clipSpan = 0;

    static float threshold(int k)
    {
        if (k == 0)
            return 0;
        if (k >= ladder)
            return 1e30f;
        return finestError * std::exp2(float(k - 1) / stepsPerDoubling);
    }
    // The coarsest level whose error, at scale pixels per unit, is within pixels.
    static int coarsestWithin(double scale, double pixels)
    {
        int k = 0;
        while (k + 1 < ladder && double(threshold(k + 1)) * scale <= pixels)
            k++;
        return k;
    }
    std::uint8_t& at(int ci, int cj) { return level[std::size_t(ci * perSide + cj)]; }
    std::uint8_t at(int ci, int cj) const { return level[std::size_t(ci * perSide + cj)]; }

    // The finest level of the chunks within size cells of the square.
    int finestNear(int i0, int j0, int size) const
    {
        auto range = [&](int from, int& first, int& last) {
            first = std::max(0, (from - size) / chunkCells);
            last = std::min(perSide - 1, (from + 2 * size - 1) / chunkCells);
        };
        int ci0, ci1, cj0, cj1;
        range(i0, ci0, ci1);
        range(j0, cj0, cj1);
        if (clipSpan > 0) {
            ci0 = std::max(ci0, clipI0 / chunkCells);
            cj0 = std::max(cj0, clipJ0 / chunkCells);
            ci1 = std::min(ci1, (clipI0 + clipSpan) / chunkCells - 1);
            cj1 = std::min(cj1, (clipJ0 + clipSpan) / chunkCells - 1);
        }
        int finest = unbound;
        for (int ci = ci0; ci <= ci1; ci++)
            for (int cj = cj0; cj <= cj1; cj++)
                finest = std::min(finest, int(at(ci, cj)));
        return finest;
    }
    float operator()(int i0, int j0, int size) const { return threshold(finestNear(i0, j0, size)); }
};

#endif
