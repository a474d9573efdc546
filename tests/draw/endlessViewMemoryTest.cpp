// What the endless view holds at once: the viewer's reach leaves a pawn
// standing on a tile every level it would want unbounded and bounds a
// walker's, and the tiles being built stay within their bytes however many
// builders there are.
#include "endlessView.h"
#include "glContext.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

namespace {

endlessWorld world()
{
    endlessWorld w;
    w.seed = 77;
    return w;
}

std::map<endlessTiles::tileIndex, int> wantedAround(int depth, const tileReach& reach, float x, float z, float vx,
                                                    float vz)
{
    endlessTiles tiles(world(), depth, 1, reach);
    tiles.follow(x, z, vx, vz);
    std::map<endlessTiles::tileIndex, int> levels;
    for (const auto& t : tiles.heldTiles())
        levels[t.first] = t.second.wanted;
    return levels;
}

// A pawn standing anywhere wants every tile at the level its distance
// needs, so the pictures at rest are those of an unbounded reach; walking
// across the tiles wants more than the bound at depths 8 and 10, and is
// held to it.
TEST(endlessViewReach, aPawnStandingAnywhereWantsWhatItWouldUnbounded)
{
    for (int depth = 1; depth <= 10; depth++) {
        const tileReach bounded = endlessView::reachAt(depth);
        for (float x = 0; x <= 50; x += 5)   // a quarter tile: the rest is its mirror image
            for (float z = 0; z <= x; z += 5)
                ASSERT_LE(endlessTiles::bytesWantedAt(bounded, depth, x, z), bounded.byteLimit)
                    << "depth " << depth << " at " << x << ", " << z;
    }
    for (int depth : {4, 8, 10}) {
        const tileReach bounded = endlessView::reachAt(depth);
        tileReach unbounded = bounded;
        unbounded.byteLimit = 0;
        for (const std::array<float, 2>& at : {std::array<float, 2>{0, 0}, {50, 50}, {-1234, 567}})
            EXPECT_EQ(wantedAround(depth, bounded, at[0], at[1], 0, 0), wantedAround(depth, unbounded, at[0], at[1], 0, 0))
                << "depth " << depth << " at " << at[0] << ", " << at[1];
        if (depth < 8)
            continue;
        endlessTiles walker(world(), depth, 1, unbounded);
        walker.follow(40, 20, 35.4f, 35.4f);
        EXPECT_GT(walker.wantedBytes(), bounded.byteLimit) << "depth " << depth << ": the bound holds a walker";
        endlessTiles held(world(), depth, 1, bounded);
        held.follow(40, 20, 35.4f, 35.4f);
        EXPECT_LE(held.wantedBytes(), bounded.byteLimit) << "depth " << depth;
    }
}

class endlessViewBuilds : public perspectiveGlTest, public ::testing::WithParamInterface<endlessView::style> {};

// Three builders, room for one tile at full depth: every tile is still built
// as wanted, and no two full-depth builds ever overlap.
TEST_P(endlessViewBuilds, stayWithinTheirBytes)
{
    const endlessView::style s = GetParam();
    tileReach reach;
    reach.growRadius = 300;
    const int depth = 6;
    endlessView view(world(), depth, {0, 0}, 3, reach);
    view.buildBytes = endlessView::buildBytesOf(depth, s);
    view.follow(0, 0, 0, 0);
    view.draw(s);   // the style the tiles are built in
    view.finish();
    EXPECT_GE(view.mostBytesBuilding(), endlessView::buildBytesOf(depth, s));
    EXPECT_LE(view.mostBytesBuilding(), view.buildBytes);
    const auto held = view.tiles().heldTiles();
    ASSERT_GT(held.size(), 9u);
    for (const auto& t : held)
        EXPECT_EQ(view.levelShown(t.first), t.second.wanted)
            << "tile (" << t.first.first << ", " << t.first.second << ") built as wanted";
    view.freeLists();
}

endlessView::style styleOf(pieceKind mode, bool relief)
{
    endlessView::style s;
    s.mode = mode;
    s.relief = relief;
    return s;
}

INSTANTIATE_TEST_SUITE_P(styles, endlessViewBuilds,
                         ::testing::Values(styleOf(pieceKind::flat, false), styleOf(pieceKind::smooth, false),
                                           styleOf(pieceKind::flat, true)),
                         [](const ::testing::TestParamInfo<endlessView::style>& info) {
                             return std::string(info.param.mode == pieceKind::smooth ? "bezier" : "triangles") +
                                    (info.param.relief ? "Relief" : "");
                         });

}
