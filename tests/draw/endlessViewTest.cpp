// The endless world's tiles drawn side by side in a real window: no crack
// where two tiles at different levels meet seen from above, their seams
// alike in colour and light, and a tile the set drops takes its display
// lists with it (the pictures across tiles within the pixel bound of every
// tile at full depth: endlessBoundTest).
#include "depthPicture.h"
#include "endlessViewFixture.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <set>
#include <vector>

namespace {

// Where the pawn stands makes tiles (0, 0) and (1, 0) of different levels:
// the camera looks straight down on their shared edge x = 50, the sea left
// out, so any gap shows the clear colour. Without skirts the same frames
// have gaps: the check can see them.
struct crackCase {
    int depth;
    double pawnX;
    pieceKind mode;
};

class tileBorders : public endlessViewTest, public ::testing::WithParamInterface<crackCase> {};

TEST_P(tileBorders, leaveNoCrack)
{
    const crackCase c = GetParam();
    endlessView view(world(), c.depth, {0, 0}, 2);
    view.follow(c.pawnX, 0, 0, 0);
    lookFrom(50, 150, 0, 50, 0, 1);
    endlessView::style s;
    s.mode = c.mode;
    s.sea = false;
    background(view, s);   // the camera the tiles' pieces are built for
    view.finish();
    ASSERT_GE(view.levelShown({0, 0}), 0);
    ASSERT_GE(view.levelShown({1, 0}), 0);
    EXPECT_NE(view.levelShown({0, 0}), view.levelShown({1, 0})) << "the edge is between two levels";
    for (int frame = 0; frame < 3; frame++)   // drawn from arrays, then compiled, then from lists
        EXPECT_EQ(background(view, s), 0) << "frame " << frame;
    s.skirts = false;
    EXPECT_GT(background(view, s), 0) << "no crack to hide";
}

INSTANTIATE_TEST_SUITE_P(levels, tileBorders,
                         ::testing::Values(crackCase{5, -150, pieceKind::flat}, crackCase{5, -450, pieceKind::flat},
                                           crackCase{5, -450, pieceKind::smooth},
                                           crackCase{8, -250, pieceKind::flat},
                                           crackCase{8, -250, pieceKind::smooth}));

// In the relief look tiles side by side colour and light their shared
// edges alike: one colour ramp for the world, and the edges' normals taken
// from the land on both sides; the Bezier surface's normals there, plain or
// in relief, from the mean of the patches on both sides. Each field's own
// normals, and each tile's own patches', differ there: the check would see
// a seam. Depth 4 is one patch a tile, 5 several, 7 drawn by the level of
// detail (which keeps only the tiles' edges of the surface).
struct seamCase {
    const char* name;
    int depth;
    pieceKind mode;
    bool relief;
};

std::string seamCaseName(const ::testing::TestParamInfo<seamCase>& info) { return info.param.name; }

class tileSeams : public endlessViewTest, public ::testing::WithParamInterface<seamCase> {
protected:
    // Sample k of the surface's side: 0 low i, 1 high i, 2 low j, 3 high j.
    static const patchSample& onSide(const surfaceSamples& surface, int side, int k)
    {
        const int last = surface.side - 1;
        return side < 2 ? surface.sample(side == 0 ? 0 : last, k) : surface.sample(k, side == 2 ? 0 : last);
    }
    static bool sameNormal(const patchSample& a, const patchSample& b)
    {
        return a.normal[0] == b.normal[0] && a.normal[1] == b.normal[1] && a.normal[2] == b.normal[2];
    }
};

TEST_P(tileSeams, meetWithoutASeam)
{
    const seamCase c = GetParam();
    endlessView view(world(), c.depth, {0, 0}, 2, nearTiles());
    view.follow(50, 50, 0, 0);   // tiles (0, 0), (1, 0), (0, 1) and (1, 1) at full depth
    endlessView::style s;
    s.mode = c.mode;
    s.relief = c.relief;
    lookFrom(50, 150, 50, 50, 50, 1);
    background(view, s);
    view.finish();
    background(view, s);
    const terrainDrawing* west = view.drawingOf({0, 0});
    const terrainDrawing* east = view.drawingOf({1, 0});
    const terrainDrawing* north = view.drawingOf({0, 1});
    const terrainDrawing* northEast = view.drawingOf({1, 1});
    ASSERT_TRUE(west && east && north && northEast);
    const heightField& westField = *view.fieldOf({0, 0});
    const heightField& eastField = *view.fieldOf({1, 0});
    ASSERT_EQ(westField.points(), eastField.points());
    const int last = westField.points() - 1;
    int ownNormalsDiffer = 0;
    for (int k = 0; c.relief && k <= last; k++) {
        ASSERT_EQ(westField.height(last, k), eastField.height(0, k));
        EXPECT_EQ(west->look.pointColour(last, k), east->look.pointColour(0, k)) << k;
        const vertexVector& a = west->look.smoothNormal(last, k);
        const vertexVector& b = east->look.smoothNormal(0, k);
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << k;
        ownNormalsDiffer += westField.pointNormal(last, k).y != eastField.pointNormal(0, k).y;
    }
    if (c.mode == pieceKind::smooth) {
        const surfaceSamples &w = west->mesh.surface, &e = east->mesh.surface, &n = north->mesh.surface;
        for (int k = 0; k < w.side; k++) {
            EXPECT_TRUE(sameNormal(onSide(w, 1, k), onSide(e, 0, k))) << "x = 50 at " << k;
            EXPECT_TRUE(sameNormal(onSide(w, 3, k), onSide(n, 2, k))) << "z = 50 at " << k;
        }
        const patchSample& corner = onSide(w, 1, w.side - 1);
        EXPECT_TRUE(sameNormal(corner, onSide(e, 0, w.side - 1)) && sameNormal(corner, onSide(n, 1, 0)) &&
                    sameNormal(corner, onSide(northEast->mesh.surface, 0, 0)))
            << "the corner of four tiles";
        surfaceSamples westOwn, eastOwn;
        westOwn.evaluate(westField);
        eastOwn.evaluate(eastField);
        ownNormalsDiffer = 0;
        for (int k = 0; k < w.side; k++)
            ownNormalsDiffer += !sameNormal(onSide(westOwn, 1, k), onSide(eastOwn, 0, k));
    }
    EXPECT_GT(ownNormalsDiffer, 0);
    view.freeLists();
}

INSTANTIATE_TEST_SUITE_P(relief, tileSeams,
                         ::testing::Values(seamCase{"litTriangles", 5, pieceKind::flat, true},
                                           seamCase{"bezierOnePatch", 4, pieceKind::smooth, true},
                                           seamCase{"bezier", 5, pieceKind::smooth, true},
                                           seamCase{"bezierLevelOfDetail", 7, pieceKind::smooth, true},
                                           seamCase{"plainBezier", 5, pieceKind::smooth, false}),
                         seamCaseName);

// The tiles' pieces share one budget: when the view turns away from a tile
// drawn from display lists, a budget of nothing takes all its pieces and
// their lists, though no frame draws it any more, while the tile still in
// view keeps what its frame draws. A large budget keeps them all.
class pieceBudgets : public endlessViewTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(pieceBudgets, takeThePiecesOfTilesOutOfViewFirst)
{
    const std::size_t budget = GetParam();
    endlessView view(world(), 7, {0, 0}, 2);
    view.pieceBudget = budget;
    view.follow(0, 0, 0, 0);
    endlessView::style s;
    lookFrom(0, 60, -90, 0, 0, 0);   // towards +z
    background(view, s);
    view.finish();
    for (int frame = 0; frame < 3; frame++)
        background(view, s);
    const endlessView::tileIndex behind{0, 1};
    const std::vector<GLuint> lists = view.listNames(behind);
    ASSERT_FALSE(lists.empty()) << "tile (0, 1) is drawn from display lists";

    // Towards -z: every tile from z = -50 on behind, tile (0, -1) (the
    // nearest of level 7, drawn by pieces) in view.
    lookFrom(0, 60, -90, 0, -200, 0);
    for (int frame = 0; frame < 3; frame++)
        background(view, s);
    const std::size_t kept = view.drawingOf(behind)->mesh.cachedBytes();
    if (budget == 0) {
        EXPECT_EQ(kept, 0u);
        EXPECT_TRUE(view.listNames(behind).empty());
        // GL may give a freed name to a list compiled since: then it is another tile's.
        std::set<GLuint> held;
        for (std::int64_t a = -12; a <= 12; a++)
            for (std::int64_t b = -12; b <= 12; b++)
                for (GLuint list : view.listNames({a, b}))
                    held.insert(list);
        for (GLuint list : lists)
            EXPECT_TRUE(!glIsList(list) || held.count(list)) << list;
        EXPECT_FALSE(view.listNames({0, -1}).empty()) << "what the frame draws stays";
    } else {
        EXPECT_GT(kept, 0u);
        for (GLuint list : lists)
            EXPECT_TRUE(glIsList(list)) << list;
        EXPECT_LE(view.pieceBytes(), budget);
    }
}

INSTANTIATE_TEST_SUITE_P(nothingOrPlenty, pieceBudgets, ::testing::Values(std::size_t(0), std::size_t(64) << 20));

// A frame counts the tiles in view it draws otherwise than a frame after
// finish() would: before they are built, and again after the mode changes,
// until they are built in it; none once finished.
TEST_F(endlessViewTest, aFrameIsLateUntilItsTilesInViewAreBuiltAsWanted)
{
    endlessView view(world(), 7, {0, 0}, 2);
    view.follow(0, 0, 0, 0);
    lookFrom(0, 60, -90, 0, 0, 0);
    endlessView::style s;
    background(view, s);
    EXPECT_GT(view.tilesLateInView(), 0u) << "nothing built yet";
    view.finish();
    background(view, s);
    EXPECT_EQ(view.tilesLateInView(), 0u);
    s.mode = pieceKind::smooth;
    background(view, s);
    EXPECT_GT(view.tilesLateInView(), 0u) << "drawn as lit triangles meanwhile";
    view.finish();
    background(view, s);
    EXPECT_EQ(view.tilesLateInView(), 0u);
    view.freeLists();
}

// The frame's cap on compiling pieces into display lists holds over all the
// tiles it draws together, as over one landscape's pieces: a moving frame's
// (the viewer's 8) compiles at most that many in all, and compiling goes on
// over the frames after it and over several tiles; a resting frame's (0)
// none, its picture drawn from the pieces' arrays as the lists compiled
// later draw it. The lists are counted as GL holds them.
class compileCaps : public endlessViewTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    // Per tile near the origin, the display lists GL holds for its drawing.
    static std::map<endlessView::tileIndex, std::size_t> listsHeld(const endlessView& view)
    {
        std::map<endlessView::tileIndex, std::size_t> held;
        for (std::int64_t a = -3; a <= 3; a++)
            for (std::int64_t b = -3; b <= 3; b++)
                for (GLuint list : view.listNames({a, b}))
                    held[{a, b}] += glIsList(list) ? 1 : 0;
        return held;
    }
    static std::size_t total(const std::map<endlessView::tileIndex, std::size_t>& held)
    {
        std::size_t sum = 0;
        for (const auto& tile : held)
            sum += tile.second;
        return sum;
    }
    static depthPicture frame(endlessView& view, const endlessView::style& s)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view.draw(s);
        return depthPicture::read();
    }
};

TEST_P(compileCaps, holdOverEveryTileAFrameDraws)
{
    const std::size_t cap = GetParam();
    endlessView view(world(), 7, {0, 0}, 2, nearTiles(150));
    view.follow(0, 0, 0, 0);
    lookFrom(0, 60, -120, 0, 0, 0);
    endlessView::style s;
    s.compiles = cap;
    background(view, s);   // the camera the tiles' pieces are built for
    view.finish();
    const depthPicture first = frame(view, s);   // each piece's first draw, from its arrays
    ASSERT_EQ(total(listsHeld(view)), 0u);
    std::size_t most = 0;
    for (int n = 1; n <= 6; n++) {
        const std::size_t before = total(listsHeld(view));
        const depthPicture later = frame(view, s);
        const std::size_t compiled = total(listsHeld(view)) - before;
        EXPECT_LE(compiled, cap) << "frame " << n;
        EXPECT_EQ(view.piecesCompiled(), compiled) << "frame " << n;
        most = std::max(most, compiled);
        EXPECT_EQ(later.rgb, first.rgb) << "frame " << n;
        EXPECT_EQ(later.depth, first.depth) << "frame " << n;
    }
    EXPECT_EQ(most, cap) << "pieces enough wait to fill every frame's cap";
    const std::map<endlessView::tileIndex, std::size_t> held = listsHeld(view);
    if (cap > 0) {
        EXPECT_GT(total(held), cap) << "compiling goes on frame after frame";
        EXPECT_GT(std::count_if(held.begin(), held.end(), [](const auto& tile) { return tile.second > 0; }), 1)
            << "over more than one tile";
    }
    EXPECT_FALSE(view.catchingUp() && cap == 0) << "a resting frame leaves nothing to draw again";
    view.freeLists();
}

INSTANTIATE_TEST_SUITE_P(restingOrMoving, compileCaps, ::testing::Values(std::size_t(0), std::size_t(8)));

// What a frame records draws it again: the pawn moved on, its first frame
// to see that draws tiles at the levels held before, coarser than now wanted; another
// view holding exactly the tiles recorded at the levels drawn, under the
// camera recorded, gives the same picture bit for bit, and at the levels
// wanted another one.
TEST_F(endlessViewTest, aRecordedFrameIsDrawnAgainAsItWas)
{
    endlessView::style s;
    endlessView view(world(), 7, {0, 0}, 2, nearTiles());
    view.recordsTiles = true;
    view.follow(-150, 10, 0, 0);
    lookFrom(-150, 70, 10, 50, 0, 0);
    background(view, s);
    view.finish();
    view.follow(-40, 10, 0, 0);
    lookFrom(-40, 70, 10, 150, 0, 0);
    // The first frame that sees the set told of the move (a worker may hold it a frame or two).
    std::map<endlessView::tileIndex, int> drawn, wanted;
    depthPicture seen;
    for (int frame = 0; frame < 100 && drawn == wanted; frame++) {
        background(view, s);
        seen = depthPicture::read();
        drawn.clear();
        wanted.clear();
        for (const endlessView::tileSeen& t : view.tilesSeen()) {
            if (t.drawn >= 0)
                drawn[t.tile] = t.drawn;
            if (t.wanted >= 0)
                wanted[t.tile] = t.wanted;
        }
    }
    ASSERT_FALSE(drawn.empty());
    ASSERT_NE(drawn, wanted) << "the frame is behind";
    ASSERT_TRUE(view.cameraSeen());
    const lodCamera camera = *view.cameraSeen();
    const std::array<double, 2> pawn = view.pawnAt();
    EXPECT_EQ(pawn[0], -40);
    view.freeLists();

    endlessView again(world(), 7, {0, 0}, 2, nearTiles());
    auto drawAt = [&](const std::map<endlessView::tileIndex, int>& levels) {
        glLoadMatrixd(camera.modelview);
        again.holdExactly(pawn[0], pawn[1], levels, s);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        again.draw(s);
        return depthPicture::read();
    };
    const depthPicture redrawn = drawAt(drawn);
    for (const auto& level : drawn)
        EXPECT_EQ(again.levelShown(level.first), level.second);
    EXPECT_EQ(redrawn.depth, seen.depth);
    EXPECT_EQ(redrawn.rgb, seen.rgb);
    EXPECT_NE(drawAt(wanted).depth, seen.depth) << "the levels make the picture";
    again.freeLists();
}

// A tile drawn from display lists, then dropped when the pawn goes far:
// every list its drawing held is gone from GL.
TEST_F(endlessViewTest, aDroppedTileFreesItsDisplayLists)
{
    endlessView view(world(), 7, {0, 0}, 2);
    view.follow(0, 0, 0, 0);
    lookFrom(0, 60, -90, 0, 0, 0);
    endlessView::style s;
    background(view, s);
    view.finish();
    for (int frame = 0; frame < 3; frame++)
        background(view, s);
    const std::vector<GLuint> lists = view.listNames({0, 0});
    ASSERT_FALSE(lists.empty()) << "tile (0, 0) is drawn from display lists";
    for (GLuint list : lists)
        EXPECT_TRUE(glIsList(list)) << list;

    view.follow(5000, 0, 0, 0);
    view.finish();
    background(view, s);
    EXPECT_EQ(view.levelShown({0, 0}), -1);
    for (GLuint list : lists)
        EXPECT_FALSE(glIsList(list)) << list;
    EXPECT_GT(view.tilesShown(), 0u) << "the tiles around the new place are drawn";
    EXPECT_LE(view.tilesShown(), view.tiles().limit());
}

}
