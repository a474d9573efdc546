// The endless world's tile set without a window: the levels distance asks
// for, tiles grown in any order on one or two workers bit for bit as grown
// alone, coarser levels as the point moves off, and a long walk that holds
// a bounded number of tiles and finds the same land on the way back.
#include "endlessTiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

endlessWorld worldOf(std::uint32_t seed)
{
    endlessWorld w;
    w.seed = seed;
    w.decay = 0.55f;
    w.displacement = 120;
    return w;
}

mappedVector<float> grownAlone(const endlessWorld& w, int depth, endlessTiles::tileIndex tile)
{
    const std::int64_t cells = std::int64_t(1) << depth;
    endlessGrowth g(w, depth, tile.first * cells, tile.second * cells, int(cells));
    g.growTo(depth);
    return g.heights();
}

// The tile grown alone at the depth, read at the spacing of the level.
mappedVector<float> aloneAtLevel(const endlessWorld& w, int depth, endlessTiles::tileIndex tile, int level)
{
    const mappedVector<float> full = grownAlone(w, depth, tile);
    const int fullSide = (1 << depth) + 1, n = (1 << level) + 1, stride = 1 << (depth - level);
    mappedVector<float> h;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            h.push_back(full[std::size_t(i) * stride * fullSide + std::size_t(j) * stride]);
    return h;
}

// Small radii so that a walk stays quick: full depth within 100 units, out to 400.
tileReach smallReach()
{
    tileReach r;
    r.fullRadius = 100;
    r.growRadius = 400;
    r.dropRadius = 500;
    r.lookAhead = 1;
    return r;
}

TEST(endlessTiles, levelsFallByOneEachTimeTheDistanceDoubles)
{
    endlessTiles tiles(worldOf(1), 8, 1);
    struct levelCase {
        float distance;
        int level;
    };
    for (levelCase c : {levelCase{0, 8}, levelCase{100, 8}, levelCase{101, 7}, levelCase{200, 7},
                        levelCase{201, 6}, levelCase{800, 5}, levelCase{1600, 4}, levelCase{1e6f, 2}})
        EXPECT_EQ(tiles.levelAt(c.distance), c.level) << "at " << c.distance;
    EXPECT_EQ(endlessTiles::tileOf(-50.01f), -1);
    EXPECT_EQ(endlessTiles::tileOf(-50.0f), 0);
    EXPECT_EQ(endlessTiles::tileOf(49.99f), 0);
    EXPECT_EQ(endlessTiles::tileOf(50.0f), 1);
    EXPECT_EQ(endlessTiles::tileOf(-151.0f), -2);
}

// Around the point, the tiles it stands on and beside are at full depth and
// far ones coarser; every one is the world's, at its level's spacing.
TEST(endlessTiles, tilesNearAreFullAndFarOnesCoarse)
{
    const endlessWorld w = worldOf(3);
    endlessTiles tiles(w, 6, 2, smallReach());
    tiles.follow(0, 0, 0, 0);
    tiles.finish();
    auto here = tiles.ready({0, 0});
    ASSERT_TRUE(here);
    EXPECT_EQ(here->level, 6);
    EXPECT_EQ(here->heights, grownAlone(w, 6, {0, 0}));
    auto far = tiles.ready({4, 0});   // its nearest point 350 units off
    ASSERT_TRUE(far);
    EXPECT_EQ(far->level, tiles.levelAt(350));
    EXPECT_LT(far->level, 6);
    EXPECT_EQ(far->heights, aloneAtLevel(w, 6, {4, 0}, far->level));
    EXPECT_FALSE(tiles.ready({6, 0})) << "beyond the grow radius";
    EXPECT_LE(tiles.held(), tiles.limit());
}

// The same tiles reached from opposite sides, on one worker and on two, are
// bit for bit the tiles grown alone: at full depth near the origin, coarser
// further out.
TEST(endlessTiles, tilesAreTheSameWhateverTheOrderAndThreads)
{
    const endlessWorld w = worldOf(11);
    const int depth = 7;
    const std::vector<endlessTiles::tileIndex> checked = {{0, 0}, {1, 0}, {0, 1}, {-1, -1}, {2, -1}};
    struct run {
        int threads;
        float fromX, step;
    };
    for (run r : {run{1, -1200, 100}, run{2, 1200, -100}}) {
        endlessTiles tiles(w, depth, r.threads, smallReach());
        for (float x = r.fromX; x * r.step <= 0; x += r.step) {
            tiles.follow(x, 0, r.step, 0);   // walking towards the origin
            if (r.threads == 1)
                tiles.finish();
        }
        tiles.follow(0, 0, 0, 0);
        tiles.finish();
        for (auto tile : checked) {
            auto held = tiles.ready(tile);
            ASSERT_TRUE(held);
            const float distance = tile.first == 2 ? 158.1f : 70.8f;
            ASSERT_EQ(held->level, tiles.levelAt(distance)) << "passed on the way at full depth";
            EXPECT_EQ(held->heights, aloneAtLevel(w, depth, tile, held->level))
                << r.threads << " threads, tile (" << tile.first << ", " << tile.second << ")";
        }
    }
}

// Moving off, a full tile keeps only the level now wanted, and those points
// are the full tile's.
TEST(endlessTiles, aTileLeftBehindKeepsACoarserLevel)
{
    const endlessWorld w = worldOf(5);
    endlessTiles tiles(w, 6, 1, smallReach());
    tiles.follow(0, 0, 0, 0);
    tiles.finish();
    ASSERT_EQ(tiles.ready({0, 0})->level, 6);
    tiles.follow(400, 0, 0, 0);   // tile (0, 0) now 350 units off
    tiles.finish();
    auto kept = tiles.ready({0, 0});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->level, tiles.levelAt(350));
    EXPECT_LT(kept->level, 6);
    EXPECT_EQ(kept->heights, aloneAtLevel(w, 6, {0, 0}, kept->level));
}

// Held exactly: after a walk, the tiles named are held at exactly their
// levels (finer and coarser than held, and new ones) as the world's, and
// every other tile is dropped, while a worker may still be growing one.
TEST(endlessTiles, growExactlyHoldsTheTilesNamedAtTheirLevels)
{
    const endlessWorld w = worldOf(7);
    endlessTiles tiles(w, 6, 2, smallReach());
    tiles.follow(0, 0, 0, 0);   // not finished: work under way
    const std::map<endlessTiles::tileIndex, int> levels = {{{0, 0}, 3}, {{1, 0}, 6}, {{3, 2}, 5}, {{9, 9}, 2}};
    tiles.growExactly(levels);
    EXPECT_EQ(tiles.held(), levels.size());
    for (const auto& level : levels) {
        auto held = tiles.ready(level.first);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->level, level.second);
        EXPECT_EQ(held->heights, aloneAtLevel(w, 6, level.first, level.second));
    }
    tiles.finish();   // nothing else is wanted
    EXPECT_EQ(tiles.held(), levels.size());
    EXPECT_FALSE(tiles.ready({-1, 0}));
    tiles.growExactly({{{0, 0}, 6}});
    EXPECT_EQ(tiles.ready({0, 0})->heights, grownAlone(w, 6, {0, 0})) << "grown finer again";
    EXPECT_EQ(tiles.held(), 1u);
}

std::set<endlessTiles::tileIndex> tilesAtLevel(const endlessTiles& tiles, int level)
{
    std::set<endlessTiles::tileIndex> at;
    for (const auto& t : tiles.heldTiles())
        if (t.second.wanted == level)
            at.insert(t.first);
    return at;
}

// Bounded, a point that moves a little keeps its full-depth tiles: a tile
// held at full depth is not traded for one a few units nearer, which would
// cost a coarsening and a growth; moved a tile on, the full-depth tiles
// follow it.
TEST(endlessTiles, theByteLimitTradesNoHeldTileForOneAFewUnitsNearer)
{
    const int depth = 6;
    tileReach bounded = smallReach();
    bounded.bytesPerPoint = 28;
    bounded.byteLimit = endlessTiles::bytesWantedAt(bounded, depth, 0, 0) * 3 / 4;
    endlessTiles tiles(worldOf(4), depth, 2, bounded);
    tiles.follow(0, 0, 0, 0);
    tiles.finish();
    const std::set<endlessTiles::tileIndex> full = tilesAtLevel(tiles, depth);
    ASSERT_GT(full.size(), 1u);
    ASSERT_LT(full.size(), 9u) << "the limit leaves some of the nine tiles around coarser";
    for (float x : {8.0f, -8.0f, 0.0f}) {
        tiles.follow(x, 6, 0, 0);
        tiles.finish();
        EXPECT_EQ(tilesAtLevel(tiles, depth), full) << "at " << x << ", 6";
    }
    tiles.follow(100, 0, 0, 0);
    tiles.finish();
    EXPECT_TRUE(tilesAtLevel(tiles, depth).count({1, 0})) << "the tile under the point";
    EXPECT_NE(tilesAtLevel(tiles, depth), full);
}

// What the tiles held take at the levels grown, as the byte limit counts it.
std::size_t heldBytes(const endlessTiles& tiles)
{
    std::size_t bytes = 0;
    for (const auto& t : tiles.heldTiles())
        bytes += t.second.ready ? tiles.bytesAt(t.second.ready->level) : 0;
    return bytes;
}

// 60 tiles' worth out along x and back, with and without a byte limit: what
// is held stays within its limits all the way, tiles behind are dropped,
// and the land found on the way back is the land left.
TEST(endlessTiles, aLongWalkStaysBoundedAndComesBackToTheSameLand)
{
    tileReach bounded = smallReach();
    bounded.bytesPerPoint = 28;
    bounded.byteLimit = 12 * 65 * 65 * bounded.bytesPerPoint;   // a dozen full tiles' worth
    for (const tileReach& reach : {smallReach(), bounded}) {
        const std::string limit = "byte limit " + std::to_string(reach.byteLimit);
        const endlessWorld w = worldOf(21);
        const int depth = 6;
        endlessTiles tiles(w, depth, 2, reach);
        tiles.follow(0, 0, 0, 0);
        tiles.finish();
        const mappedVector<float> start = tiles.ready({0, 0})->heights;
        const mappedVector<float> beside = tiles.ready({0, 1})->heights;
        const int besideLevel = tiles.ready({0, 1})->level;
        std::size_t most = 0;
        const float speed = 50, frame = 0.5f;   // units a second, seconds a step
        for (float x = 0; x <= 6000; x += speed * frame) {
            tiles.follow(x, 0, speed, 0);
            tiles.finish();
            most = std::max(most, tiles.held());
            ASSERT_LE(tiles.held(), tiles.limit()) << limit << " at x = " << x;
            if (reach.byteLimit > 0) {
                ASSERT_LE(heldBytes(tiles), reach.byteLimit) << limit << " at x = " << x;
            }
            ASSERT_TRUE(tiles.ready({endlessTiles::tileOf(x), 0})) << "nothing under the point at x = " << x;
        }
        EXPECT_FALSE(tiles.ready({0, 0})) << limit << ": the start is dropped far behind";
        const endlessTiles::tally grown = tiles.figures();
        EXPECT_GT(grown.dropped, 100u);
        for (float x = 6000; x >= 0; x -= speed * frame) {
            tiles.follow(x, 0, -speed, 0);
            tiles.finish();
            ASSERT_LE(tiles.held(), tiles.limit()) << limit << " at x = " << x;
        }
        tiles.follow(0, 0, 0, 0);   // standing where it started
        tiles.finish();
        auto back = tiles.ready({0, 0});
        ASSERT_TRUE(back);
        ASSERT_EQ(back->level, depth);
        EXPECT_EQ(back->heights, start);
        // Bounded, which tiles beside are full may follow the way back (a tile held keeps its level).
        auto next = tiles.ready({0, 1});
        EXPECT_EQ(next->heights, aloneAtLevel(w, depth, {0, 1}, next->level)) << limit;
        if (next->level == besideLevel) {
            EXPECT_EQ(next->heights, beside) << limit;
        }
        EXPECT_GT(most, 0u);
    }
}

// From the point, or from where it will be in lookAhead seconds, the nearer.
float distanceOf(endlessTiles::tileIndex tile, float x, float z, float vx, float vz, const tileReach& r)
{
    auto from = [&](float px, float pz) {
        const float dx = std::max(0.0f, std::fabs(px - float(tile.first) * 100) - 50);
        const float dz = std::max(0.0f, std::fabs(pz - float(tile.second) * 100) - 50);
        return std::sqrt(dx * dx + dz * dz);
    };
    return std::min(from(x, z), from(x + vx * r.lookAhead, z + vz * r.lookAhead));
}

// Standing, walking along an axis and across, the tiles wanted fit their
// byte limit, set below what they would want unbounded: the finest are
// made coarser, farthest first, so that no tile is wanted finer than a
// nearer one, and the nearest stay at full depth.
TEST(endlessTiles, theTilesWantedFitTheirByteLimitFinestFarthestFirst)
{
    struct walkCase {
        float x, z, vx, vz;
    };
    const int depth = 6;
    for (walkCase c : {walkCase{0, 0, 0, 0}, walkCase{50, 50, 0, 0}, walkCase{20, 0, 0, 50},
                       walkCase{45, 30, 35, 35}, walkCase{-1230, 760, -50, 0}}) {
        tileReach bounded = smallReach();
        bounded.bytesPerPoint = 28;
        endlessTiles unbounded(worldOf(2), depth, 1, bounded);
        unbounded.follow(c.x, c.z, c.vx, c.vz);
        bounded.byteLimit = unbounded.wantedBytes() * 3 / 4;
        endlessTiles tiles(worldOf(2), depth, 1, bounded);
        tiles.follow(c.x, c.z, c.vx, c.vz);
        const std::string at = "at " + std::to_string(c.x) + ", " + std::to_string(c.z);
        EXPECT_LE(tiles.wantedBytes(), bounded.byteLimit) << at;
        EXPECT_GT(tiles.wantedBytes(), bounded.byteLimit - tiles.bytesAt(depth)) << at << ": no coarser than needed";
        const auto all = tiles.heldTiles();
        EXPECT_EQ(all.size(), unbounded.held()) << at << ": the same tiles, coarser";
        std::vector<std::pair<float, int>> byDistance;
        for (const auto& t : all)
            byDistance.push_back({distanceOf(t.first, c.x, c.z, c.vx, c.vz, bounded), t.second.wanted});
        std::sort(byDistance.begin(), byDistance.end(), [](const auto& p, const auto& q) {
            return p.first < q.first || (p.first == q.first && p.second > q.second);
        });
        EXPECT_EQ(byDistance.front().second, depth) << at << ": the nearest tile stays full";
        for (std::size_t k = 1; k < byDistance.size(); k++)
            ASSERT_LE(byDistance[k].second, byDistance[k - 1].second)
                << at << ": a tile " << byDistance[k].first << " off wanted finer than one " << byDistance[k - 1].first
                << " off";
    }
}

// Another world (new parameters) replaces every tile with that world's.
TEST(endlessTiles, regrowingGivesTheOtherWorldsTiles)
{
    endlessTiles tiles(worldOf(8), 5, 2, smallReach());
    tiles.follow(30, -20, 0, 0);
    tiles.finish();
    endlessWorld other = worldOf(8);
    other.displacement = 300;
    tiles.regrow(other);
    EXPECT_FALSE(tiles.ready({0, 0}));
    tiles.follow(30, -20, 0, 0);
    tiles.finish();
    EXPECT_EQ(tiles.ready({0, 0})->heights, grownAlone(other, 5, {0, 0}));
    EXPECT_EQ(tiles.ready({1, -1})->heights, grownAlone(other, 5, {1, -1}));
}

}
