// terrainLod without GL: chunk errors, the frustum and the per-frame choice,
// from matrices built here the way gluLookAt and gluPerspective build them.
#include "terrainLod.h"

#include "heightLattice.h"
#include "lodViews.h"
#include "horizon.h"
#include "idealQuadtree.h"
#include "surfaceSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

namespace {

terrainLod built(const lattice& l)
{
    terrainLod lod;
    lod.build(l.xyz.data(), 3 * sizeof(float), l.side);
    return lod;
}

// Levels whose step is wider than a chunk have no points to draw: they claim
// an error nothing is within, so they are never chosen.
float errorBeyond(int level, float within)
{
    return (1 << level) > terrainLod::chunkCells ? 1e30f : within;
}

TEST(terrainLod, errorsOfAFlatGridAreZeroAndOfASpikeIsItsHeightWhereItIsDropped)
{
    // 129 points. One spike on an odd point, dropped by every coarser level;
    // one on a point that steps 2 and 4 keep (4 cells into its chunk) and 8
    // drops. Where it is kept, the coarse surface still misses it at the fine
    // neighbours, one cell away: a slope over 2 cells stands at 1/2 of the
    // spike there, over 4 cells at 3/4.
    const lattice l(129, [](int i, int j) {
        if (i == 5 && j == 7)
            return 3.0f;
        if (i == 36 && j == 100)
            return 2.0f;
        return 0.0f;
    });
    const terrainLod lod = built(l);
    const int cells = terrainLod::chunkCells;
    ASSERT_EQ(lod.chunksPerSide(), 128 / cells);
    for (int k = 0; k < lod.leaves(); k++) {
        const terrainLod::square& c = lod.squares()[std::size_t(k)];
        SCOPED_TRACE(::testing::Message() << "chunk at " << c.i0 << ", " << c.j0);
        EXPECT_EQ(c.span, cells);
        EXPECT_EQ(c.error[0], 0);
        const bool firstSpike = c.i0 == 0 && c.j0 == 0;
        const bool secondSpike = c.i0 == 36 / cells * cells && c.j0 == 100 / cells * cells;
        for (int level = 1; level < terrainLod::levelCount; level++) {
            float want = 0;
            if (firstSpike)
                want = 3;
            if (secondSpike)
                want = level == 1 ? 1.0f : level == 2 ? 1.5f : 2.0f;
            EXPECT_FLOAT_EQ(c.error[level], errorBeyond(level, want)) << "level " << level;
        }
    }
}

// 257 points, measured two rows of chunks at a time. Each chunk has a spike
// of its own height on an odd point, so each must report its own.
TEST(terrainLod, everyChunkOfALargeGridReportsItsOwnError)
{
    const int cells = terrainLod::chunkCells, perSide = 256 / cells;
    auto spike = [&](int ci, int cj) { return 1.0f + 0.25f * float(ci * perSide + cj); };
    const lattice l(257, [&](int i, int j) {
        return i % cells == 9 && j % cells == 11 ? spike(i / cells, j / cells) : 0.0f;
    });
    const terrainLod lod = built(l);
    ASSERT_EQ(lod.chunksPerSide(), perSide);
    for (int k = 0; k < lod.leaves(); k++) {
        const terrainLod::square& c = lod.squares()[std::size_t(k)];
        SCOPED_TRACE(::testing::Message() << "chunk at " << c.i0 << ", " << c.j0);
        EXPECT_EQ(c.error[0], 0);
        for (int level = 1; level < terrainLod::levelCount; level++)
            EXPECT_EQ(c.error[level], errorBeyond(level, spike(c.i0 / cells, c.j0 / cells)))
                << "level " << level;
    }
}

TEST(terrainLod, frustumKeepsBoxesInFrontAndDropsThoseBehindOrAside)
{
    const double eye[3] = {0, 10, -100}, target[3] = {0, 10, 0};
    const lodCamera c = camera(eye, target);
    const lodBox inFront = {{-5, 0, -5}, {5, 20, 5}};
    const lodBox behind = {{-5, 0, -150}, {5, 20, -140}};
    const lodBox aside = {{80, 0, -5}, {90, 20, 5}};   // 45 degrees off axis at 100
    const lodBox straddling = {{-5, 0, -120}, {5, 20, -80}};
    EXPECT_TRUE(terrainLod::inFrustum(c, inFront));
    EXPECT_FALSE(terrainLod::inFrustum(c, behind));
    EXPECT_FALSE(terrainLod::inFrustum(c, aside));
    EXPECT_TRUE(terrainLod::inFrustum(c, straddling));
    EXPECT_DOUBLE_EQ(terrainLod::nearestDepth(c, inFront), 95);
    // The corner (5, 0, 5) or its mirror: 5 across, 10 down and 105 ahead of the eye.
    EXPECT_NEAR(terrainLod::farthestDistance(c, inFront), std::sqrt(25.0 + 100 + 105 * 105), 1e-9);
    EXPECT_NEAR(terrainLod::nearestDepth(c, straddling), 1, 1e-9)
        << "a box around the eye is as near as the near plane";
    // 400 pixels for 2 tan(22.5 degrees) units at depth 1.
    EXPECT_NEAR(terrainLod::pixelsPerUnit(c, 100), 200 / std::tan(22.5 * M_PI / 180) / 100, 1e-9);
}

// Window position in pixels of a world point, through the whole GL transform.
std::array<double, 2> onScreen(const lodCamera& c, const double p[3])
{
    double eye[4], clip[4];
    for (int r = 0; r < 4; r++)
        eye[r] = c.modelview[r] * p[0] + c.modelview[4 + r] * p[1] + c.modelview[8 + r] * p[2] +
                 c.modelview[12 + r];
    for (int r = 0; r < 4; r++)
        clip[r] = c.projection[r] * eye[0] + c.projection[4 + r] * eye[1] +
                  c.projection[8 + r] * eye[2] + c.projection[12 + r] * eye[3];
    return {(clip[0] / clip[3] + 1) * 0.5 * c.viewport[2], (clip[1] / clip[3] + 1) * 0.5 * c.viewport[3]};
}

// Vertical steps anywhere in a box, of any height that keeps both ends in it,
// never span more pixels than verticalPixels says; seen from above they span
// far fewer than a step across the view would, and looking level at the
// middle of the view, about as many.
TEST(terrainLod, verticalPixelsBoundsEveryVerticalStepInTheBoxAsSeenOnScreen)
{
    struct view {
        const char* name;
        double eye[3], target[3];
        lodBox box;
    };
    const view views[] = {
        {"from above at 45 degrees", {-80, 100, -80}, {0, 0, 0}, {{-40, -5, -40}, {-37, 8, -37}}},
        {"far corner from above", {-80, 100, -80}, {0, 0, 0}, {{40, -5, 40}, {43, 8, 43}}},
        {"low, looking along", {-62, 20, -62}, {0, 12, 0}, {{-45, -10, -45}, {-42, 25, -42}}},
        {"straight down, off centre", {0.01, 120, 0}, {0, 0, 0}, {{10, 0, 10}, {13, 4, 13}}},
        {"near the eye", {0, 3, -10}, {0, 0, 10}, {{-1, -1, -6}, {2, 2, -3}}},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const view& v : views) {
        SCOPED_TRACE(v.name);
        const lodCamera c = camera(v.eye, v.target);
        const double bound = terrainLod::verticalPixels(c, v.box);
        double largest = 0;
        for (int trial = 0; trial < 20000; trial++) {
            double p[3], q[3];
            for (int k = 0; k < 3; k++)
                p[k] = v.box.low[k] + unit(random) * (v.box.high[k] - v.box.low[k]);
            std::copy(p, p + 3, q);
            q[1] = v.box.low[1] + unit(random) * (v.box.high[1] - v.box.low[1]);
            const double step = std::fabs(q[1] - p[1]);
            if (step < 1e-6)
                continue;
            const auto a = onScreen(c, p), b = onScreen(c, q);
            largest = std::max(largest, std::hypot(a[0] - b[0], a[1] - b[1]) / step);
        }
        EXPECT_LE(largest, bound * (1 + 1e-9));
        EXPECT_GT(largest, 0.3 * bound) << "the bound should not be far above what is seen";
    }
    // Straight down on the middle of the view: a vertical step is a point.
    const double above[3] = {0.01, 120, 0}, below[3] = {0, 0, 0};
    const lodCamera down = camera(above, below);
    const lodBox small = {{-1, 0, -1}, {1, 2, 1}};
    const double acrossTheView = terrainLod::pixelsPerUnit(down, terrainLod::nearestDepth(down, small));
    EXPECT_LT(terrainLod::verticalPixels(down, small), 0.05 * acrossTheView);
    // Looking level at a thin box in the middle of the view: as across it.
    const double level[3] = {0, 0, -100}, ahead[3] = {0, 0, 0};
    const lodCamera flat = camera(level, ahead);
    const lodBox thin = {{-0.01f, -0.5f, -0.01f}, {0.01f, 0.5f, 0.01f}};
    EXPECT_NEAR(terrainLod::verticalPixels(flat, thin) /
                    terrainLod::pixelsPerUnit(flat, terrainLod::nearestDepth(flat, thin)),
                1, 0.001);
}

// On an evenly rough landscape: each chosen level is the coarsest within the
// bound, nothing outside the view is chosen, everything inside is, and a
// looser bound never chooses finer levels.
TEST(terrainLod, choiceIsTheCoarsestLevelWithinTheBoundForVisibleChunksOnly)
{
    const lattice l(257, [](int i, int j) { return float((i * 7919 + j * 104729) % 13) * 0.05f; });
    const terrainLod lod = built(l);
    const double eye[3] = {-60, 15, -60}, target[3] = {0, 0, 0};
    const lodCamera c = camera(eye, target);
    for (float bound : {0.5f, 1.0f, 4.0f}) {
        SCOPED_TRACE(::testing::Message() << bound << " px");
        const auto chosen = lod.select(c, bound, false);
        std::vector<int> levelOf(std::size_t(lod.leaves()), -1);
        for (const auto& choice : chosen) {
            const auto& ch = lod.squares()[std::size_t(choice.square)];
            const double scale = terrainLod::verticalPixels(c, ch.box);
            EXPECT_LE(ch.error[choice.level] * scale, bound);
            if (choice.level + 1 < terrainLod::levelCount) {
                EXPECT_GT(ch.error[choice.level + 1] * scale, bound);
            }
            levelOf[std::size_t(choice.square)] = choice.level;
        }
        int visible = 0;
        for (std::size_t k = 0; k < levelOf.size(); k++) {
            const auto& ch = lod.squares()[k];
            const bool inside = terrainLod::inFrustum(c, ch.box);
            visible += inside;
            EXPECT_EQ(levelOf[k] >= 0, inside) << "chunk " << k;
        }
        EXPECT_GT(visible, 0);
        EXPECT_LT(visible, lod.leaves()) << "the view should leave some chunks out";
    }
    const auto fine = lod.select(c, 1, false), coarse = lod.select(c, 4, false);
    ASSERT_EQ(fine.size(), coarse.size());
    int coarser = 0;
    for (std::size_t k = 0; k < fine.size(); k++) {
        EXPECT_GE(coarse[k].level, fine[k].level);
        coarser += coarse[k].level > fine[k].level;
    }
    EXPECT_GT(coarser, 0);
}

// Merged, the choice covers the same chunks: each square chosen stands for
// chunks in view that chose its level or a coarser one, none left out or
// drawn twice, within the size a merged piece may have, and each merge adds
// fewer triangles than the draws it saves cost. A square's errors are at
// least its chunks', and its skirts hang on the sides that have a neighbour.
TEST(terrainLod, squaresStandForChunksAtTheFinestLevelAnyOfThemNeeds)
{
    const lattice l(513, [](int i, int j) {
        // Rolling hills, whose error grows with each coarser level, and a little noise.
        return 4.0f * std::sin(float(i) * 0.05f) * std::cos(float(j) * 0.07f) +
               float((i * 7919 + j * 104729) % 13) * 0.0005f;
    });
    const terrainLod lod = built(l);
    ASSERT_EQ(lod.chunksPerSide(), 512 / terrainLod::chunkCells);
    const double eye[3] = {-80, 60, -80}, target[3] = {0, 0, 0};
    const lodCamera c = camera(eye, target);
    auto triangles = [](int span, int level) { return 2 * (span >> level) * (span >> level); };
    int finer = 0;
    for (float bound : {1.0f, 4.0f}) {
        SCOPED_TRACE(::testing::Message() << bound << " px");
        std::vector<int> alone(std::size_t(lod.leaves()), -1), covered(std::size_t(lod.leaves()), 0);
        for (const auto& choice : lod.select(c, bound, false))
            alone[std::size_t(choice.square)] = choice.level;
        const auto merged = lod.select(c, bound);
        int squares = 0;
        for (const auto& choice : merged) {
            const auto& s = lod.squares()[std::size_t(choice.square)];
            if (choice.square < lod.leaves())
                continue;
            squares++;
            EXPECT_LE(s.span >> choice.level, terrainLod::mergedCells);
            int separately = 0, draws = 0;
            for (int k = 0; k < lod.leaves(); k++) {
                const auto& leaf = lod.squares()[std::size_t(k)];
                if (leaf.i0 < s.i0 || leaf.i0 >= s.i0 + s.span || leaf.j0 < s.j0 || leaf.j0 >= s.j0 + s.span)
                    continue;
                covered[std::size_t(k)]++;
                ASSERT_GE(alone[std::size_t(k)], 0) << "chunk " << k << " is out of view";
                EXPECT_LE(choice.level, alone[std::size_t(k)]) << "chunk " << k;
                finer += choice.level < alone[std::size_t(k)];
                separately += triangles(leaf.span, alone[std::size_t(k)]);
                draws++;
                for (int level = 0; level < terrainLod::levelCount; level++)
                    EXPECT_GE(s.error[level], leaf.error[level]);
            }
            EXPECT_LE(triangles(s.span, choice.level), separately + terrainLod::drawCost * (draws - 1));
            const int cells = 512;
            EXPECT_EQ(s.skirts, (s.i0 > 0 ? 1 : 0) | (s.i0 + s.span < cells ? 2 : 0) |
                                    (s.j0 > 0 ? 4 : 0) | (s.j0 + s.span < cells ? 8 : 0));
            EXPECT_GE(s.skirtDepth[choice.level], s.error[choice.level]);
        }
        for (const auto& choice : merged)
            if (choice.square < lod.leaves()) {
                covered[std::size_t(choice.square)]++;
                EXPECT_EQ(choice.level, alone[std::size_t(choice.square)]);
            }
        for (int k = 0; k < lod.leaves(); k++)
            EXPECT_EQ(covered[std::size_t(k)], alone[std::size_t(k)] >= 0 ? 1 : 0) << "chunk " << k;
        EXPECT_GT(squares, 0) << "nothing merged to check";
        EXPECT_LT(merged.size(), std::size_t(std::count_if(alone.begin(), alone.end(), [](int l) { return l >= 0; })));
    }
    EXPECT_GT(finer, 0) << "no square drawn finer than a chunk of it needs";
}

// Four by four chunks: a skirt hangs on a side only where some chunk across
// it is drawn at another level or not at all, and never on the landscape's edge.
TEST(terrainLod, skirtsHangOnlyWhereLevelsMeetOrNothingIsDrawn)
{
    const terrainLod lod = built(lattice(4 * terrainLod::chunkCells + 1, [](int, int) { return 0.0f; }));
    ASSERT_EQ(lod.chunksPerSide(), 4);
    auto leaf = [](int ci, int cj) { return ci * 4 + cj; };
    int square = -1;   // the 2 x 2 chunks from (0, 0)
    for (std::size_t k = std::size_t(lod.leaves()); k < lod.squares().size(); k++)
        if (lod.squares()[k].span == 2 * terrainLod::chunkCells && lod.squares()[k].i0 == 0 &&
            lod.squares()[k].j0 == 0)
            square = int(k);
    ASSERT_GE(square, 0);
    enum { lowI = 1, highI = 2, lowJ = 4, highJ = 8 };
    struct layout {
        const char* name;
        std::vector<terrainLod::choice> chosen;
        std::vector<std::pair<int, int>> skirted;   // chunk or square, its sides; every other chosen one has none
    };
    auto every = [&](int level, std::vector<int> except) {
        std::vector<terrainLod::choice> chosen;
        for (int k = 0; k < 16; k++)
            if (std::find(except.begin(), except.end(), k) == except.end())
                chosen.push_back({k, level});
        return chosen;
    };
    std::vector<terrainLod::choice> oneCoarser = every(0, {leaf(1, 1)});
    oneCoarser.push_back({leaf(1, 1), 1});
    // The finer chunk meets the square's side at its second chunk, not its first.
    std::vector<terrainLod::choice> squareAndOneFiner = every(1, {0, 1, 4, 5, leaf(2, 1)});
    squareAndOneFiner.push_back({square, 1});
    squareAndOneFiner.push_back({leaf(2, 1), 0});
    const layout layouts[] = {
        {"one level everywhere", every(2, {}), {}},
        {"one chunk coarser",
         oneCoarser,
         {{leaf(1, 1), lowI | highI | lowJ | highJ},
          {leaf(0, 1), highI},
          {leaf(2, 1), lowI},
          {leaf(1, 0), highJ},
          {leaf(1, 2), lowJ}}},
        {"a corner chunk not drawn", every(3, {leaf(3, 3)}), {{leaf(2, 3), highI}, {leaf(3, 2), highJ}}},
        {"a square beside one finer chunk",
         squareAndOneFiner,
         {{square, highI},
          {leaf(2, 1), lowI | highI | lowJ | highJ},
          {leaf(3, 1), lowI},
          {leaf(2, 0), highJ},
          {leaf(2, 2), lowJ}}},
    };
    for (const layout& l : layouts) {
        SCOPED_TRACE(l.name);
        const std::vector<int> needed = lod.skirtsNeeded(l.chosen);
        ASSERT_EQ(needed.size(), lod.squares().size());
        for (const auto& c : l.chosen) {
            int expected = 0;
            for (const auto& s : l.skirted)
                if (s.first == c.square)
                    expected = s.second;
            EXPECT_EQ(needed[std::size_t(c.square)], expected) << "square " << c.square;
        }
    }
}

// Along any line of sight from the eye, seen from above, the pieces it passes
// over come in the order they are listed: from inside the landscape, beyond
// its sides and beyond a corner, merged and not.
TEST(terrainLod, choicesComeInTheOrderEveryLineOfSightMeetsThem)
{
    const lattice l(513, [](int i, int j) { return 3.0f * std::sin(float(i) * 0.03f) * std::cos(float(j) * 0.05f); });
    const terrainLod lod = built(l);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    for (const auto& [x, z] : {std::pair<double, double>{10, -20}, {-70, 5}, {30, 80}, {-65, -65}}) {
        SCOPED_TRACE(::testing::Message() << "eye over " << x << ", " << z);
        const double eye[3] = {x, 120, z}, target[3] = {0, 0, 0};
        for (bool merge : {false, true}) {
            const auto chosen = lod.select(camera(eye, target), 0.25f, merge);
            ASSERT_GT(chosen.size(), 10u);
            auto pieceAt = [&](double px, double pz) {
                for (std::size_t k = 0; k < chosen.size(); k++) {
                    const lodBox& b = lod.squares()[std::size_t(chosen[k].square)].box;
                    if (px >= b.low[0] && px < b.high[0] && pz >= b.low[2] && pz < b.high[2])
                        return int(k);
                }
                return -1;
            };
            for (int ray = 0; ray < 100; ray++) {
                const double a = angle(random), dx = std::cos(a), dz = std::sin(a);
                int last = -1;
                for (double t = 0; t < 200; t += 0.1) {
                    const int k = pieceAt(x + t * dx, z + t * dz);
                    if (k < 0)
                        continue;
                    ASSERT_GE(k, last) << "ray at " << a << " radians, " << t << " along";
                    last = k;
                }
            }
        }
    }
}

// How many of the chunks whose first grid row is i0, and which reach z = 0
// (the middle of the view), are kept, and how many were chosen.
std::pair<int, int> keptInRow(const terrainLod& lod, const std::vector<terrainLod::choice>& chosen,
                              const std::vector<terrainLod::choice>& kept, int i0)
{
    auto inRow = [&](const std::vector<terrainLod::choice>& list) {
        int n = 0;
        for (const auto& c : list) {
            const auto& k = lod.squares()[std::size_t(c.square)];
            n += k.i0 == i0 && k.box.low[2] <= 0 && k.box.high[2] >= 0;
        }
        return n;
    };
    return {inRow(kept), inRow(chosen)};
}

// A plateau 20 high over the first row of chunks (x up to -25), low land
// behind it. From above and outside, the third row (x from 0 to 25) lies in
// its shadow and is left out; the plateau, the row with its far slope and
// the fourth row, which comes out of the shadow, are kept (looking at the
// chunks in the middle of the view). From
// outside below the plateau's top, lines of sight pass under its edge and
// see the back of its far slope from below: nothing behind it may go.
// Inside a hill nothing can be known hidden.
TEST(terrainLod, landBehindNearerLandIsLeftOutOnlyWhereNoLineOfSightReachesIt)
{
    const lattice l(65, [](int i, int) { return i <= 16 ? 20.0f : 0.0f; });
    const terrainLod lod = built(l);
    ASSERT_EQ(lod.chunksPerSide(), 4);
    const terrainLod::solids land{true, false};
    {
        SCOPED_TRACE("from above, outside");
        const double eye[3] = {-55, 30, 0}, target[3] = {0, 0, 0};
        const lodCamera c = camera(eye, target);
        const auto chosen = lod.select(c, 1, false);
        const auto kept = lod.withoutHidden(c, chosen, land);
        const auto plateau = keptInRow(lod, chosen, kept, 0), slope = keptInRow(lod, chosen, kept, 16),
                   shadow = keptInRow(lod, chosen, kept, 32), beyond = keptInRow(lod, chosen, kept, 48);
        EXPECT_GT(plateau.second, 0);
        EXPECT_EQ(plateau.first, plateau.second);
        EXPECT_EQ(slope.first, slope.second);
        EXPECT_GT(shadow.second, 0);
        EXPECT_EQ(shadow.first, 0) << "the plateau's shadow is hidden";
        EXPECT_GT(beyond.first, 0);
        EXPECT_EQ(beyond.first, beyond.second);
        std::size_t next = 0;   // the same order, less some
        for (const auto& k : kept) {
            while (next < chosen.size() && chosen[next].square != k.square)
                next++;
            ASSERT_LT(next, chosen.size()) << "a piece kept out of order, or never chosen";
            EXPECT_EQ(chosen[next].level, k.level);
        }
    }
    for (const auto& [name, eyeY, eyeX] : {std::tuple<const char*, double, double>{"under the edge", 10, -55},
                                           {"inside the plateau", 19, -40}}) {
        SCOPED_TRACE(name);
        const double eye[3] = {eyeX, eyeY, 0}, target[3] = {50, eyeY, 0};
        const lodCamera c = camera(eye, target);
        const auto chosen = lod.select(c, 1, false);
        EXPECT_EQ(lod.withoutHidden(c, chosen, land).size(), chosen.size());
    }
}

// The horizon alone: a wall in front covers what lies lower behind it, in its
// own columns only, and only from the bottom of the view up; rows it was told
// are unsure stay uncovered.
TEST(horizon, coversFromTheBottomUpInItsOwnColumnsOnly)
{
    const double eye[3] = {0, 10, 0}, target[3] = {0, 10, 100};
    const lodCamera c = camera(eye, target);
    const lodBox wall = {{-3, -100, 20}, {3, 10, 21}};   // up to eye level
    const lodBox behind = {{-1, 0, 40}, {1, 5, 50}};
    const lodBox peeking = {{-1, 0, 40}, {1, 11, 50}};
    const lodBox beside = {{10, 0, 40}, {12, 5, 50}};
    horizon open(c);
    EXPECT_FALSE(open.hides(behind)) << "nothing covers yet";
    horizon walled(c);
    walled.cover(wall);
    EXPECT_TRUE(walled.hides(behind));
    EXPECT_FALSE(walled.hides(peeking)) << "it rises above the wall";
    EXPECT_FALSE(walled.hides(beside)) << "it is beside the wall";
    horizon floating(c);
    const lodBox hanging = {{-3, 2, 20}, {3, 10, 21}};
    floating.cover(hanging);
    EXPECT_FALSE(floating.hides(behind)) << "below the hanging wall the view is open";
    horizon unsure(c);
    unsure.exclude(behind);
    unsure.cover(wall);
    EXPECT_FALSE(unsure.hides(behind));
}

}

// The adaptive choice against the fewest land triangles any quadtree of the
// grid could draw (idealQuadtree.h), for both generators at depth 8, from
// above and from a low viewpoint, over the grid heights and the Bezier
// samples, at 1 and 4 pixels. Those squares, joined without cracks, take
// 3-17 % more triangles than they count alone; the adaptive choice stays
// within 1.25 times the joined count, but for diamond-square from the low
// viewpoint at 4 pixels (1.31 and 1.40), where large squares near the eye
// take the bound of the nearer blocks beside them. Against the unjoined
// count the cases come to 1.09-1.62.
TEST(terrainLod, adaptiveChoiceComesNearTheBestQuadtreesTriangles)
{
    const double high[3] = {-80, 110, -80}, low[3] = {-62, 30, -62}, centre[3] = {0, 0, 0}, ahead[3] = {0, 15, 0};
    for (heightField::generatorKind g : {heightField::midpoint, heightField::diamondSquare}) {
        const heightField land = grownAt(8, g);
        mappedVector<patchSample> samples;
        int side = 0;
        surfaceSamples::evaluate(land, samples, side);
        struct surface {
            const char* name;
            const float* xyz;
            std::size_t stride;
        };
        for (const surface& s : {surface{"grid", &land.vertices[0][0].x, sizeof(vertexVector)},
                                 surface{"bezier", samples[0].position, sizeof(patchSample)}}) {
            terrainLod lod;
            lod.build(s.xyz, s.stride, land.points());
            for (bool above : {true, false})
                for (float bound : {1.0f, 4.0f}) {
                    SCOPED_TRACE(testing::Message() << heightField::generatorName(g) << " " << s.name
                                                    << (above ? " from above" : " low") << " within " << bound
                                                    << " px");
                    const lodCamera c = above ? camera(high, centre) : camera(low, ahead);
                    blockLevels levels;
                    const double adaptive =
                        double(lod.adaptiveTriangles(lod.selectAdaptive(c, bound, levels), levels));
                    const std::vector<idealSquare> best = idealSquares(s.xyz, s.stride, land.points(), c, bound);
                    const double ideal = double(idealTriangles(best)), joined = double(joinedTriangles(best, land.points()));
                    const bool nearSquares = g == heightField::diamondSquare && !above && bound > 1;
                    EXPECT_LE(adaptive, (nearSquares ? 1.45 : 1.25) * joined) << adaptive << " against " << joined;
                    EXPECT_LE(adaptive, 1.7 * ideal) << adaptive << " against " << ideal;
                }
        }
    }
}

// A square's layout is kept while the levels around it stay, so a steady
// view does not walk its pieces' leaves again: along a walk, at bounds that
// change as a budget would change them, every choice is the one a
// landscape's first choice from there gives.
TEST(terrainLod, keptLayoutsAreThoseAFreshChoiceFinds)
{
    const heightField land = grownAt(8, heightField::diamondSquare);
    terrainLod walked;
    walked.build(&land.vertices[0][0].x, sizeof(vertexVector), land.points());
    const double target[3] = {0, 10, 0};
    for (int step = 0; step < 40; step++) {
        // Small steps, so that most levels stay and some change.
        const double eye[3] = {-60.0 + 0.8 * step, 25.0 + 0.2 * step, -60.0 + 0.5 * step};
        const float bound = step < 20 ? 1.0f : step < 30 ? 4.0f : 2.5f;
        SCOPED_TRACE(testing::Message() << "step " << step << " within " << bound << " px");
        terrainLod fresh;
        fresh.build(&land.vertices[0][0].x, sizeof(vertexVector), land.points());
        blockLevels walkedLevels, freshLevels;
        const auto kept = walked.selectAdaptive(camera(eye, target), bound, walkedLevels);
        const auto found = fresh.selectAdaptive(camera(eye, target), bound, freshLevels);
        ASSERT_EQ(kept.size(), found.size());
        for (std::size_t k = 0; k < kept.size(); k++) {
            EXPECT_EQ(kept[k].square, found[k].square);
            EXPECT_EQ(kept[k].layout, found[k].layout) << "choice " << k;
        }
    }
}
