// endlessWorld: the endless scheme's integers and a square grown level by level.
#include "endlessWorld.h"

#include <cassert>
#include <limits>

namespace {
// Every level's array reaches this many points beyond the square on each
// side; two of them are final (the next level's means reach that far), the
// outermost ring holds only the older points and centres the ring inside needs.
const int margin = 3;

std::int64_t floorShift(std::int64_t value, int shift)
{
    const std::int64_t step = std::int64_t(1) << shift;
    std::int64_t q = value / step;
    if (value % step != 0 && value < 0)
        q--;
    return q;
}

std::int64_t ceilShift(std::int64_t value, int shift) { return -floorShift(-value, shift); }

bool odd(std::int64_t value) { return (value & 1) != 0; }

float offset(std::uint32_t integer, float range)
{
    return (float(integer) / 32767.0f) * range - range * 0.5f;
}
}

std::uint64_t endlessWorld::mix(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint32_t endlessWorld::integerAt(int level, std::int64_t i, std::int64_t j) const
{
    const std::uint64_t levelKey = mix(std::uint64_t(seed) + std::uint64_t(level));
    const std::uint64_t rowKey = mix(levelKey + std::uint64_t(i));
    return std::uint32_t(mix(rowKey + std::uint64_t(j)) >> 49);
}

std::vector<float> endlessWorld::ranges(int level) const
{
    std::vector<float> r(std::size_t(level) + 1);
    r[0] = displacement;
    for (int l = 1; l <= level; l++)
        r[l] = r[l - 1] * decay;
    return r;
}

endlessGrowth::endlessGrowth(const endlessWorld& w, int finestWanted, std::int64_t i0, std::int64_t j0,
                             int cellCount)
    : world(w), range(w.ranges(finestWanted)), finestLevel(finestWanted), first{i0, j0}, cells(cellCount)
{
    assert(finestWanted >= 0 && cellCount >= 1);
}

std::int64_t endlessGrowth::lowAt(int k, int axis) const
{
    return floorShift(first[axis], finestLevel - k);
}

std::int64_t endlessGrowth::highAt(int k, int axis) const
{
    return ceilShift(first[axis] + cells, finestLevel - k);
}

bool endlessGrowth::alignedAt(int k) const
{
    const std::int64_t step = std::int64_t(1) << (finestLevel - k);
    return first[0] % step == 0 && first[1] % step == 0 && cells % step == 0;
}

void endlessGrowth::growTo(int wanted)
{
    assert(wanted <= finestLevel);
    if (current < 0 && wanted >= 0)
        growFirstLevel();
    while (current < wanted)
        growNextLevel();
}

// Level 0: every point is its own offset.
void endlessGrowth::growFirstLevel()
{
    origin[0] = lowAt(0, 0) - margin;
    origin[1] = lowAt(0, 1) - margin;
    const int sideI = int(highAt(0, 0) - lowAt(0, 0)) + 2 * margin + 1;
    side = int(highAt(0, 1) - lowAt(0, 1)) + 2 * margin + 1;
    grid.assign(std::size_t(sideI) * std::size_t(side), 0.0f);
    for (int x = 0; x < sideI; x++)
        for (int y = 0; y < side; y++)
            grid[std::size_t(x) * side + y] = offset(world.integerAt(0, origin[0] + x, origin[1] + y), range[0]);
    current = 0;
}

// The next level over the square and its margin: older points and centres
// from the level before, then the edge midpoints (growDiamonds).
void endlessGrowth::growNextLevel()
{
    const int level = current + 1;
    const std::int64_t before[2] = {origin[0], origin[1]};
    const int sideBefore = side;
    mappedVector<float> older;
    older.swap(grid);
    origin[0] = lowAt(level, 0) - margin;
    origin[1] = lowAt(level, 1) - margin;
    const int sideI = int(highAt(level, 0) - lowAt(level, 0)) + 2 * margin + 1;
    side = int(highAt(level, 1) - lowAt(level, 1)) + 2 * margin + 1;
    grid.assign(std::size_t(sideI) * std::size_t(side), std::numeric_limits<float>::quiet_NaN());

    auto old = [&](std::int64_t i, std::int64_t j) {   // level-1 point of this level's even (i, j)
        return older[std::size_t((i / 2) - before[0]) * sideBefore + std::size_t((j / 2) - before[1])];
    };
    const float r = range[level];
    const std::uint64_t levelKey = endlessWorld::mix(std::uint64_t(world.seed) + std::uint64_t(level));
    for (int x = 0; x < sideI; x++) {
        const std::int64_t i = origin[0] + x;
        float* row = &grid[std::size_t(x) * side];
        int y = odd(origin[1]) ? 1 : 0;   // the first even j
        if (!odd(i)) {
            for (; y < side; y += 2)
                row[y] = old(i, origin[1] + y);
            continue;
        }
        const std::uint64_t rowKey = endlessWorld::mix(levelKey + std::uint64_t(i));
        for (y = 1 - y; y < side; y += 2) {   // odd j: the centres
            const std::int64_t j = origin[1] + y;
            const float corners = old(i - 1, j - 1) + old(i - 1, j + 1) + old(i + 1, j - 1) + old(i + 1, j + 1);
            row[y] = corners / 4 + offset(std::uint32_t(endlessWorld::mix(rowKey + std::uint64_t(j)) >> 49), r);
        }
    }
    growDiamonds(level);
    current = level;
}

// The edge midpoints inside the outermost ring, from the older points and centres beside them.
void endlessGrowth::growDiamonds(int level)
{
    const int sideI = int(grid.size() / std::size_t(side));
    const float r = range[level];
    const std::uint64_t levelKey = endlessWorld::mix(std::uint64_t(world.seed) + std::uint64_t(level));
    for (int x = 1; x + 1 < sideI; x++) {
        const std::int64_t i = origin[0] + x;
        const std::uint64_t rowKey = endlessWorld::mix(levelKey + std::uint64_t(i));
        float* row = &grid[std::size_t(x) * side];
        const float* up = row - side;
        const float* down = row + side;
        // j odd where i is even, j even where i is odd.
        int y = (odd(i) == odd(origin[1])) ? 1 : 2;
        for (; y + 1 < side; y += 2) {
            const std::int64_t j = origin[1] + y;
            const float sum = up[y] + down[y] + row[y - 1] + row[y + 1];
            row[y] = sum / 4 + offset(std::uint32_t(endlessWorld::mix(rowKey + std::uint64_t(j)) >> 49), r);
        }
    }
}

mappedVector<float> endlessGrowth::heights() const
{
    assert(current >= 0 && alignedAt(current));
    const int n = (cells >> (finestLevel - current)) + 1;
    const std::size_t startI = std::size_t(lowAt(current, 0) - origin[0]);
    const std::size_t startJ = std::size_t(lowAt(current, 1) - origin[1]);
    mappedVector<float> h(std::size_t(n) * std::size_t(n));
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            h[std::size_t(i) * n + j] = grid[(startI + i) * side + startJ + j];
    return h;
}

float endlessGrowth::height(std::int64_t i, std::int64_t j) const
{
    return grid[std::size_t(i - origin[0]) * side + std::size_t(j - origin[1])];
}
