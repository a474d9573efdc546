// The endless world's tiles drawn across a border in a real window, where
// they are drawn at two levels: the picture, checked by the depth buffer,
// within the pixel bound of every tile at full depth, and no crack seen at
// a slant.
#include "depthPicture.h"
#include "endlessViewFixture.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Seen at a slant across the border, where the farther tile's level of
// detail draws its edge as chords over the points between: red (nothing
// drawn, the sea left out) shows only where the picture of every tile at
// full depth shows it within the bound. Skirts hung from the tiles' points
// instead of the edges drawn leave the gaps above those points open.
struct slantCase {
    const char* name;
    double pawnX, pawnZ;
    double eyeX, eyeY, eyeZ, lookX, lookZ;
    pieceKind mode;
    float bound;
};

std::string slantCaseName(const ::testing::TestParamInfo<slantCase>& info) { return info.param.name; }

class slantBorders : public endlessViewTest, public ::testing::WithParamInterface<slantCase> {
protected:
    // Every tile the view draws, with the skirt it had before: from every
    // point of its field or its surface's border, in plain green.
    static void drawSkirtsFromPoints(const endlessView& view, pieceKind mode)
    {
        for (std::int64_t a = -4; a <= 4; a++)
            for (std::int64_t b = -4; b <= 4; b++) {
                const heightField* field = view.fieldOf({a, b});
                if (!field)
                    continue;
                const float depth = tileSkirt::depthFor(*field);
                const tileSkirt skirt = mode == pieceKind::smooth
                                            ? tileSkirt::underSurface(view.drawingOf({a, b})->mesh.surface, depth, nullptr)
                                            : tileSkirt::underGrid(*field, depth, nullptr);
                glPushMatrix();
                glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
                    glTranslatef(float(a) * endlessWorld::tileSize, 0, float(b) * endlessWorld::tileSize);
                    glEnableClientState(GL_VERTEX_ARRAY);
                    glVertexPointer(3, GL_FLOAT, sizeof(meshVertex), skirt.quads[0].position);
                    glDrawArrays(GL_QUADS, 0, GLsizei(skirt.quads.size()));
                glPopClientAttrib();
                glPopMatrix();
            }
    }
    depthPicture frame(endlessView& view, const endlessView::style& s, bool pointSkirts)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view.draw(s);
        if (pointSkirts)
            drawSkirtsFromPoints(view, s.mode);
        const depthPicture p = depthPicture::read();
        EXPECT_EQ(p.error, GLenum(GL_NO_ERROR));
        return p;
    }
};

TEST_P(slantBorders, leaveNoCrack)
{
    const slantCase c = GetParam();
    endlessView::style s;
    s.mode = c.mode;
    s.sea = false;
    s.pixelError = c.bound;
    auto place = [&](endlessView& view) {
        view.follow(c.pawnX, c.pawnZ, 0, 0);
        glLoadIdentity();
        gluLookAt(c.eyeX, c.eyeY, c.eyeZ, c.lookX, 0, c.lookZ, 0, 1, 0);
        frame(view, s, false);
        view.finish();
    };
    endlessView full(world(), 8, {0, 0}, 2, nearTiles(1e6f));
    place(full);
    endlessView::style exact = s;
    exact.pixelError = 0;
    const depthPicture whole = frame(full, exact, false);
    full.freeLists();

    endlessView view(world(), 8, {0, 0}, 2, nearTiles());
    place(view);
    EXPECT_GT(view.levelShown({0, 0}), view.levelShown({1, 0})) << "the edge is between two levels";
    EXPECT_GE(view.levelShown({1, 0}), 7) << "both drawn by their levels of detail";
    const int reach = boundRadius(c.bound);
    for (int f = 0; f < 3; f++)   // drawn from arrays, then compiled, then from lists
        EXPECT_EQ(holes(frame(view, s, false), whole, reach), 0) << "frame " << f;
    s.skirts = false;
    EXPECT_GT(holes(frame(view, s, true), whole, reach), 0) << "no crack to hide";
    view.freeLists();
}

INSTANTIATE_TEST_SUITE_P(
    coarseLevels, slantBorders,
    ::testing::Values(slantCase{"triangles", -150, 10, 10, 60, 0, 60, 0, pieceKind::flat, 1},
                      slantCase{"triangles4pxLower", -150, 10, 20, 40, 10, 60, 10, pieceKind::flat, 4},
                      slantCase{"triangles4pxFromTheCoarserSide", -150, 10, 100, 60, 0, 40, 0, pieceKind::flat, 4},
                      slantCase{"bezier4px", -150, 10, 10, 60, 0, 60, 0, pieceKind::smooth, 4},
                      slantCase{"bezier4pxLower", -150, 10, 20, 40, 10, 60, 10, pieceKind::smooth, 4}),
    slantCaseName);

// The pawn stands where the tile set holds the tiles seen at different
// levels, and looks across a border (or a corner where four tiles meet).
// The picture at the tiles' levels and the pixel bound is compared, by the
// depth buffer, with the same picture of every tile at full depth and
// exact: the same tiles held, since the reach differs only in fullRadius.
// A tile coarser than the world's depth draws the Bezier surface in
// patches over the land its patches span at full depth: patches of 16 of
// its own cells would span twice the land a level coarser and smooth its
// ridges over it, and the 1-px Bezier cases would move by 3 to 4 px.
struct boundCase {
    const char* name;
    int depth;
    double pawnX, pawnZ;   // also the eye's ground position
    double lookX, lookZ;   // on the ground at height 0
    pieceKind mode;
    float bound;
};

std::string boundCaseName(const ::testing::TestParamInfo<boundCase>& info) { return info.param.name; }

class tileLevelsBound : public endlessViewTest, public ::testing::WithParamInterface<boundCase> {
protected:
    static constexpr double eyeHeight = 70;   // above every hill of this world near the pawn

    // The frame once every tile wanted is built for its camera; levels
    // receives the levels of the tiles before and after the point looked at.
    depthPicture frame(const boundCase& c, float fullRadius, float bound, std::array<int, 2>* levels = nullptr)
    {
        endlessView view(world(), c.depth, {0, 0}, 2, nearTiles(fullRadius));
        view.follow(c.pawnX, c.pawnZ, 0, 0);
        glLoadIdentity();
        gluLookAt(c.pawnX, eyeHeight, c.pawnZ, c.lookX, 0, c.lookZ, 0, 1, 0);
        endlessView::style s;
        s.mode = c.mode;
        s.pixelError = bound;
        background(view, s);
        view.finish();
        if (levels)
            for (int side : {0, 1})
                (*levels)[side] = view.levelShown({endlessTiles::tileOf(float(c.lookX) + (side ? 1 : -1)),
                                                   endlessTiles::tileOf(float(c.lookZ) + (side ? 1 : -1))});
        background(view, s);
        const depthPicture p = depthPicture::read();
        EXPECT_EQ(p.error, GLenum(GL_NO_ERROR));
        view.freeLists();
        return p;
    }
};

// Far tiles are coarser than near ones, and within the bound of full depth;
// the control, every tile four levels coarser, breaks it.
TEST_P(tileLevelsBound, staysWithinTheBoundOfEveryTileAtFullDepth)
{
    const boundCase c = GetParam();
    const bool surface = c.mode != pieceKind::outline;
    std::array<int, 2> levels{};
    const depthPicture ours = frame(c, tileReach().fullRadius, c.bound, &levels);
    EXPECT_GT(levels[0], levels[1]) << "the tiles seen across the border are drawn at two levels";
    EXPECT_GE(levels[1], 0);
    const depthPicture full = frame(c, 1e6f, 0);
    const int radius = boundRadius(c.bound);
    const int nearer = nearerThanAround(ours, full, radius, radius);
    const int farther = surface ? nearerThanAround(full, ours, radius, radius) : 0;
    EXPECT_EQ(nearer, 0);
    EXPECT_EQ(farther, 0);

    const depthPicture coarse = frame(c, tileReach().fullRadius / 16, c.bound);
    const int coarseNearer = nearerThanAround(coarse, full, radius, radius);
    const int coarseFarther = surface ? nearerThanAround(full, coarse, radius, radius) : 0;
    EXPECT_GT(coarseNearer + coarseFarther, 0) << "tiles four levels coarser stay within the bound";
}

INSTANTIATE_TEST_SUITE_P(
    borders, tileLevelsBound,
    ::testing::Values(boundCase{"acrossAnEdgeTriangles", 8, -150, 10, 50, 0, pieceKind::flat, 1},
                      boundCase{"acrossAnEdgeOutlines", 8, -150, 10, 50, 0, pieceKind::outline, 1},
                      boundCase{"acrossAnEdge4pxTriangles", 8, -150, 10, 50, 0, pieceKind::flat, 4},
                      boundCase{"acrossAnEdge4pxBezier", 8, -150, 10, 50, 0, pieceKind::smooth, 4},
                      boundCase{"acrossACornerTriangles", 8, -100, -100, 50, 50, pieceKind::flat, 1},
                      boundCase{"acrossACornerOutlines", 8, -100, -100, 50, 50, pieceKind::outline, 1},
                      boundCase{"acrossAnEdgeBezier", 8, -150, 10, 50, 0, pieceKind::smooth, 1},
                      boundCase{"acrossACornerBezier", 8, -100, -100, 50, 50, pieceKind::smooth, 1},
                      boundCase{"acrossAFartherCornerBezier", 8, -150, -150, 50, 50, pieceKind::smooth, 1}),
    boundCaseName);

}
