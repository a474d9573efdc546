// The endless world's tiles drawn side by side in a real window: no crack
// where two tiles at different levels meet, and a tile the set drops takes
// its display lists with it.
#include "endlessView.h"
#include "glContext.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

const int size = 400;

class endlessViewTest : public perspectiveGlTest {
protected:
    void SetUp() override
    {
        perspectiveGlTest::SetUp();
        glClearColor(1, 0, 0, 0);
    }
    void TearDown() override
    {
        glClearColor(0, 0, 0, 0);
        perspectiveGlTest::TearDown();
    }

    static endlessWorld world()
    {
        endlessWorld w;
        w.seed = 20240917;
        return w;
    }
    static void lookFrom(double ex, double ey, double ez, double tx, double tz, double upZ)
    {
        glLoadIdentity();
        gluLookAt(ex, ey, ez, tx, 0, tz, 0, upZ ? 0 : 1, upZ);
    }
    // Pixels left in the clear colour by one frame.
    static int background(endlessView& view, const endlessView::style& s)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view.draw(s);
        std::vector<unsigned char> rgb(size * size * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int count = 0;
        for (std::size_t p = 0; p < rgb.size(); p += 3)
            count += rgb[p] == 255 && rgb[p + 1] == 0 && rgb[p + 2] == 0;
        return count;
    }
};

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

// In the relief look two tiles side by side colour and light their shared
// edge alike: one colour ramp for the world, and the edge's normals taken
// from the land on both sides. Each field's own normals there differ: the
// check would see a seam.
TEST_F(endlessViewTest, reliefTilesMeetWithoutASeam)
{
    endlessView view(world(), 5, {0, 0}, 2);
    view.follow(50, 0, 0, 0);
    endlessView::style s;
    s.relief = true;
    lookFrom(50, 150, 0, 50, 0, 1);
    background(view, s);
    view.finish();
    const terrainDrawing* west = view.drawingOf({0, 0});
    const terrainDrawing* east = view.drawingOf({1, 0});
    ASSERT_TRUE(west && east);
    const heightField& westField = *view.fieldOf({0, 0});
    const heightField& eastField = *view.fieldOf({1, 0});
    ASSERT_EQ(westField.points(), eastField.points());
    const int last = westField.points() - 1;
    int ownNormalsDiffer = 0;
    for (int k = 0; k <= last; k++) {
        ASSERT_EQ(westField.height(last, k), eastField.height(0, k));
        EXPECT_EQ(west->look.pointColour(last, k), east->look.pointColour(0, k)) << k;
        const vertexVector& a = west->look.smoothNormal(last, k);
        const vertexVector& b = east->look.smoothNormal(0, k);
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << k;
        ownNormalsDiffer += westField.pointNormal(last, k).y != eastField.pointNormal(0, k).y;
    }
    EXPECT_GT(ownNormalsDiffer, 0);
}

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
        for (GLuint list : lists)
            EXPECT_FALSE(glIsList(list)) << list;
        EXPECT_FALSE(view.listNames({0, -1}).empty()) << "what the frame draws stays";
    } else {
        EXPECT_GT(kept, 0u);
        for (GLuint list : lists)
            EXPECT_TRUE(glIsList(list)) << list;
        EXPECT_LE(view.pieceBytes(), budget);
    }
}

INSTANTIATE_TEST_SUITE_P(nothingOrPlenty, pieceBudgets, ::testing::Values(std::size_t(0), std::size_t(64) << 20));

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
