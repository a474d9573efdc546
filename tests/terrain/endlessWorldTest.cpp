// The endless scheme without a window: its mixing step against splitmix64's
// published outputs, squares grown level by level against a plain recursive
// reading of the header's definition, shared edges, a square read at a
// coarser level, and heights pinned so that a seed keeps its world.
#include "endlessWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace {

endlessWorld worldOf(std::uint32_t seed, float decay = 0.5f, float displacement = 100)
{
    endlessWorld w;
    w.seed = seed;
    w.decay = decay;
    w.displacement = displacement;
    return w;
}

// The heights of tile (a, b) at the depth, as one list.
std::vector<float> tileAt(const endlessWorld& w, int depth, std::int64_t a, std::int64_t b)
{
    const std::int64_t cells = std::int64_t(1) << depth;
    endlessGrowth g(w, depth, a * cells, b * cells, int(cells));
    g.growTo(depth);
    const mappedVector<float> heights = g.heights();
    return std::vector<float>(heights.begin(), heights.end());
}

// The definition read literally: a point's height from the points it is the
// mean of, each worked out on its own (and remembered), with no grid at all.
class definition {
public:
    explicit definition(const endlessWorld& w, int depth) : world(w), range(w.ranges(depth)) {}

    float height(int level, std::int64_t i, std::int64_t j)
    {
        const auto key = std::make_tuple(level, i, j);
        auto found = known.find(key);
        if (found != known.end())
            return found->second;
        const float h = workedOut(level, i, j);
        known[key] = h;
        return h;
    }

private:
    endlessWorld world;
    std::vector<float> range;
    std::map<std::tuple<int, std::int64_t, std::int64_t>, float> known;

    static bool odd(std::int64_t v) { return v % 2 != 0; }
    float offset(int level, std::int64_t i, std::int64_t j) const
    {
        const float x = float(world.integerAt(level, i, j));
        return (x / 32767) * range[level] - range[level] / 2;
    }
    float workedOut(int level, std::int64_t i, std::int64_t j)
    {
        if (level == 0)
            return offset(0, i, j);
        if (!odd(i) && !odd(j))
            return height(level - 1, i / 2, j / 2);
        if (odd(i) && odd(j)) {
            const float sum = height(level, i - 1, j - 1) + height(level, i - 1, j + 1) +
                              height(level, i + 1, j - 1) + height(level, i + 1, j + 1);
            return sum / 4 + offset(level, i, j);
        }
        const float sum = height(level, i - 1, j) + height(level, i + 1, j) + height(level, i, j - 1) +
                          height(level, i, j + 1);
        return sum / 4 + offset(level, i, j);
    }
};

std::uint32_t bitsOf(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// splitmix64 seeded with 0 gives e220a8397b1dcdaf, then 6e789e6aa1b965f4:
// its state advances by the constant mix adds first.
TEST(endlessWorld, mixIsSplitmix64)
{
    EXPECT_EQ(endlessWorld::mix(0), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(endlessWorld::mix(0x9E3779B97F4A7C15ull), 0x6E789E6AA1B965F4ull);
}

TEST(endlessWorld, integersAreFifteenBitsAndDependOnEveryCoordinate)
{
    const endlessWorld w = worldOf(7);
    const std::uint32_t base = w.integerAt(3, 10, -4);
    EXPECT_LE(base, 32767u);
    EXPECT_EQ(base, std::uint32_t(endlessWorld::mix(endlessWorld::mix(endlessWorld::mix(7 + 3) + 10) +
                                                    std::uint64_t(std::int64_t(-4))) >> 49));
    EXPECT_NE(base, worldOf(8).integerAt(3, 10, -4));
    EXPECT_NE(base, w.integerAt(4, 10, -4));
    EXPECT_NE(base, w.integerAt(3, 11, -4));
    EXPECT_NE(base, w.integerAt(3, 10, -3));
}

struct squareCase {
    const char* name;
    int depth;
    std::int64_t i0, j0;   // first point at the depth's level
    int cells;
};

class endlessSquares : public testing::TestWithParam<squareCase> {};

// Tiles anywhere, and squares not on a tile's corner, bit for bit what the
// definition gives, with the parameters away from the defaults.
TEST_P(endlessSquares, matchTheDefinitionBitForBit)
{
    const squareCase c = GetParam();
    const endlessWorld w = worldOf(1234567, 0.65f, 230);
    endlessGrowth g(w, c.depth, c.i0, c.j0, c.cells);
    g.growTo(c.depth);
    const mappedVector<float> grown = g.heights();
    definition reference(w, c.depth);
    const int n = c.cells + 1;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            ASSERT_EQ(bitsOf(grown[std::size_t(i) * n + j]), bitsOf(reference.height(c.depth, c.i0 + i, c.j0 + j)))
                << "point (" << i << ", " << j << ")";
}

INSTANTIATE_TEST_SUITE_P(endlessWorld, endlessSquares,
                         testing::Values(squareCase{"tileOrigin", 4, 0, 0, 16},
                                         squareCase{"tileMinus1Plus2", 4, -16, 32, 16},
                                         squareCase{"tileFarOut", 3, 8 * 4000, -8 * 7, 8},
                                         squareCase{"squareOffTheTiles", 4, 5, -7, 16},
                                         squareCase{"levelZero", 0, -3, 2, 1}),
                         [](const testing::TestParamInfo<squareCase>& info) { return info.param.name; });

// Neighbouring tiles, grown apart, hold the same bits on the edge they share,
// along x, along z and across the origin's negative side.
TEST(endlessWorld, neighbouringTilesShareTheirEdgesBitForBit)
{
    const int depth = 7, n = (1 << depth) + 1, last = n - 1;
    const endlessWorld w = worldOf(99);
    struct pair {
        std::int64_t a, b;
    };
    for (pair t : {pair{0, 0}, pair{-1, -1}, pair{5, -3}}) {
        const std::vector<float> here = tileAt(w, depth, t.a, t.b);
        const std::vector<float> east = tileAt(w, depth, t.a + 1, t.b);
        const std::vector<float> north = tileAt(w, depth, t.a, t.b + 1);
        for (int k = 0; k < n; k++) {
            ASSERT_EQ(bitsOf(here[std::size_t(last) * n + k]), bitsOf(east[std::size_t(k)]))
                << "tile (" << t.a << ", " << t.b << ") x edge at " << k;
            ASSERT_EQ(bitsOf(here[std::size_t(k) * n + last]), bitsOf(north[std::size_t(k) * n]))
                << "tile (" << t.a << ", " << t.b << ") z edge at " << k;
        }
    }
}

// One square grown a level at a time: at each level it is the full tile's
// points at that level's spacing, and growing on from there changes none.
TEST(endlessWorld, aTileAtLevelKIsTheFullTilesPointsAtItsSpacing)
{
    const int depth = 8, full = (1 << depth) + 1;
    const endlessWorld w = worldOf(4242);
    for (std::int64_t a : {0, -3}) {
        const std::vector<float> whole = tileAt(w, depth, a, 2);
        endlessGrowth g(w, depth, a * (1 << depth), 2 * (1 << depth), 1 << depth);
        for (int k = 0; k <= depth; k++) {
            ASSERT_TRUE(g.alignedAt(k));
            g.growTo(k);
            ASSERT_EQ(g.level(), k);
            const mappedVector<float> coarse = g.heights();
            const int n = (1 << k) + 1, stride = 1 << (depth - k);
            ASSERT_EQ(coarse.size(), std::size_t(n) * n);
            for (int i = 0; i < n; i++)
                for (int j = 0; j < n; j++)
                    ASSERT_EQ(bitsOf(coarse[std::size_t(i) * n + j]),
                              bitsOf(whole[std::size_t(i) * stride * full + std::size_t(j) * stride]))
                        << "level " << k << " point (" << i << ", " << j << ")";
        }
    }
}

// A world of depth N is the first N levels of a deeper one.
TEST(endlessWorld, aShallowerWorldIsTheDeeperOnesCoarseLevels)
{
    const endlessWorld w = worldOf(5);
    const std::vector<float> shallow = tileAt(w, 3, 1, 1);
    const std::vector<float> deep = tileAt(w, 6, 1, 1);
    for (int i = 0; i <= 8; i++)
        for (int j = 0; j <= 8; j++)
            EXPECT_EQ(bitsOf(shallow[std::size_t(i) * 9 + j]), bitsOf(deep[std::size_t(i) * 8 * 65 + j * 8]));
}

// A seed's world for ever: these bits change only if the scheme does, and
// every world saved or described would change with it.
TEST(endlessWorld, aSeedKeepsItsWorld)
{
    const std::vector<float> tile = tileAt(worldOf(42), 2, 0, 0);
    const std::vector<std::uint32_t> expected = {
        0xC134D72Cu, 0xC138B10Bu, 0xC0A64880u, 0xC069FF38u, 0x41AA5AB4u, 0xC093A4AFu, 0xC0B988C8u,
        0xC0D860D2u, 0x4103784Cu, 0x415DD33Au, 0x408E5508u, 0xC143C5B3u, 0xC05A5DC0u, 0x40983CF4u,
        0xC061E909u, 0xC19760EBu, 0xC1709919u, 0xC142E802u, 0xC143D8B1u, 0xC1403457u, 0xC201E174u,
        0xC121F2BEu, 0xBFCBC418u, 0x3FDD1118u, 0xC1595D74u};
    std::vector<std::uint32_t> bits;
    for (float h : tile)
        bits.push_back(bitsOf(h));
    EXPECT_EQ(bits, expected);
}

}
