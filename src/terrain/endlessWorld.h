// endlessWorld: the endless generator's world, diamond-square on an unbounded
// lattice, where every height is a pure function of the world's seed, the
// decay, the displacement and the point's lattice coordinates. No GL.
//
// The scheme, exactly:
// - Level l's lattice has a point every 100 / 2^l units: point (I, J), any
//   integers, lies at x = I * 100 / 2^l - 50, z = J * 100 / 2^l - 50. Level
//   0's points are the corners of the 100-unit tiles: tile (a, b) spans
//   x in [100a - 50, 100a + 50] and z in [100b - 50, 100b + 50]. A world of
//   depth N is its levels 0..N; level l's point (I, J) is level l+1's point
//   (2I, 2J), with the same height.
// - Each point a level adds takes one 15-bit integer
//     x = mix(mix(mix(seed + l) + I) + J) >> 49
//   in unsigned 64-bit arithmetic (I and J as two's complement), where
//     mix(z): z += 0x9E3779B97F4A7C15; z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
//             z = (z ^ (z >> 27)) * 0x94D049BB133111EB; return z ^ (z >> 31).
//   Its offset is (x / 32767) * r_l - r_l / 2 in float, as for the other
//   generators, with r_0 = displacement and r_l = r_(l-1) * decay.
// - Level 0: every point's height is its offset.
// - Level l >= 1: the points with I and J even are level l-1's. First the
//   centres, I and J odd: the mean of (I-1, J-1), (I-1, J+1), (I+1, J-1),
//   (I+1, J+1), added in that order and divided by 4, plus the offset. Then
//   the edge midpoints, one of I, J odd: the mean of (I-1, J), (I+1, J),
//   (I, J-1), (I, J+1), added in that order and divided by 4, plus the
//   offset. There is no border, so every mean has its four neighbours.
// Nothing depends on what was grown before or where, so any square of the
// world comes out bit for bit the same whoever grows it, in any order.
#ifndef ENDLESSWORLD_H
#define ENDLESSWORLD_H

#include <cstdint>
#include <vector>

#include "mappedAllocator.h"

// What a world is: its seed and the parameters that shape it.
struct endlessWorld {
    std::uint32_t seed = 0;
    float decay = 0.5f;
    float displacement = 100;

    static constexpr float tileSize = 100;   // world units a tile side, at every level

    // The scheme's mixing step, above.
    static std::uint64_t mix(std::uint64_t z);
    // The integer, 0..32767, of level l's point (I, J).
    std::uint32_t integerAt(int level, std::int64_t i, std::int64_t j) const;
    // r_0 .. r_level.
    std::vector<float> ranges(int level) const;
};

// A square of the world grown level by level: level `finest`'s lattice points
// (i0 + i, j0 + j), i and j from 0 to cells. Each level is grown over the
// square and a margin (what the next level's means reach), so levels can be
// added one at a time, later, and the heights at a level are final.
class endlessGrowth {
public:
    endlessGrowth(const endlessWorld& world, int finest, std::int64_t i0, std::int64_t j0, int cells);

    int finest() const { return finestLevel; }
    // The finest level grown so far; -1 before any.
    int level() const { return current; }
    // Grows levels level()+1 .. wanted (at most finest()).
    void growTo(int wanted);
    // Whether level k's lattice holds the square's corners and edges, so the
    // square can be read at that level: i0, j0 and cells multiples of 2^(finest - k).
    bool alignedAt(int k) const;
    // The square's points at the level grown, which it must be aligned at:
    // (n)^2 heights, [i * n + j], n = cells / 2^(finest - level()) + 1.
    mappedVector<float> heights() const;
    // The height at the level grown of its lattice point (i, j), which must lie
    // within the square and its margin of two points.
    float height(std::int64_t i, std::int64_t j) const;

private:
    endlessWorld world;
    std::vector<float> range;
    int finestLevel;
    std::int64_t first[2];   // the square's first point, level finest, per axis
    int cells;
    int current = -1;
    // The level grown: points (origin[0] + x, origin[1] + y) at [x * side + y].
    std::int64_t origin[2] = {0, 0};
    int side = 0;
    mappedVector<float> grid;

    // The square's first and last point at level k, per axis.
    std::int64_t lowAt(int k, int axis) const;
    std::int64_t highAt(int k, int axis) const;
    void growFirstLevel();
    void growNextLevel();
    void growDiamonds(int level);
};

#endif
