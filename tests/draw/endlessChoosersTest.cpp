// The endless world's tiles with their pieces chosen on a crew's threads
// while the nearer tiles draw: the same frame, bit for bit, as each tile's
// draw choosing its own, and the draws then choose nothing themselves (the
// crew chose from the very camera each draw reads back from GL).
#include "depthPicture.h"
#include "endlessView.h"
#include "glContext.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct chooserCase {
    const char* name;
    pieceKind mode;
    bool fog;   // linear fog: the pieces nearer than it starts are drawn first, without it
};

std::string chooserCaseName(const ::testing::TestParamInfo<chooserCase>& info) { return info.param.name; }

class endlessChoosers : public perspectiveGlTest, public ::testing::WithParamInterface<chooserCase> {
protected:
    struct frameSeen {
        depthPicture picture;
        int tilesDrawn = 0;     // tiles near the origin drawn by their level of detail
        int tilesChoosing = 0;  // of those, the ones whose draw chose its pieces
    };

    static endlessWorld world()
    {
        endlessWorld w;
        w.seed = 20240917;
        return w;
    }
    static void lookFrom(double ex, double ey, double ez)
    {
        glLoadIdentity();
        gluLookAt(ex, ey, ez, 0, 0, 0, 0, 1, 0);
    }
    static void drawFrame(endlessView& view, const endlessView::style& s)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view.draw(s);
    }
    // The frame from a camera moved on from the one the tiles were built
    // for, so that every tile chooses its pieces afresh.
    static frameSeen frame(const chooserCase& c, workCrew* choosers)
    {
        endlessView view(world(), 8, {0, 0}, 2, reach());
        view.follow(0, 0, 0, 0);
        endlessView::style s;
        s.mode = c.mode;
        s.choosers = choosers;
        lookFrom(10, 40, -140);
        drawFrame(view, s);
        view.finish();
        drawFrame(view, s);
        lookFrom(14, 38, -136);
        drawFrame(view, s);
        frameSeen seen;
        seen.picture = depthPicture::read();
        for (std::int64_t a = -3; a <= 3; a++)
            for (std::int64_t b = -3; b <= 3; b++) {
                const terrainDrawing* drawing = view.drawingOf({a, b});
                if (!drawing || !drawing->mesh.usesLod() || drawing->renderer.piecesDrawn() == 0)
                    continue;
                seen.tilesDrawn++;
                seen.tilesChoosing += drawing->renderer.lastFrame().chosen;
            }
        view.freeLists();
        return seen;
    }
    static tileReach reach()
    {
        tileReach r;
        r.growRadius = 300;
        return r;
    }
    void SetUp() override
    {
        perspectiveGlTest::SetUp();
        if (GetParam().fog) {
            glEnable(GL_FOG);
            glFogi(GL_FOG_MODE, GL_LINEAR);
            glFogf(GL_FOG_START, 120);
            glFogf(GL_FOG_END, 400);
        }
    }
    void TearDown() override
    {
        glDisable(GL_FOG);
        perspectiveGlTest::TearDown();
    }
};

TEST_P(endlessChoosers, drawTheFrameEachTileChoosingAloneDraws)
{
    const chooserCase c = GetParam();
    const frameSeen alone = frame(c, nullptr);
    ASSERT_GT(alone.tilesDrawn, 1);
    EXPECT_EQ(alone.tilesChoosing, alone.tilesDrawn) << "the camera moved: every tile chose afresh";
    workCrew crew(3);
    const frameSeen chosen = frame(c, &crew);
    EXPECT_EQ(chosen.tilesDrawn, alone.tilesDrawn);
    EXPECT_EQ(chosen.tilesChoosing, 0) << "every tile's pieces were chosen before its draw";
    EXPECT_EQ(chosen.picture.error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(chosen.picture.rgb, alone.picture.rgb);
    EXPECT_EQ(chosen.picture.depth, alone.picture.depth);
}

INSTANTIATE_TEST_SUITE_P(modes, endlessChoosers,
                         ::testing::Values(chooserCase{"triangles", pieceKind::flat, false},
                                           chooserCase{"bezier", pieceKind::smooth, false},
                                           chooserCase{"outlines", pieceKind::outline, false},
                                           chooserCase{"trianglesInFog", pieceKind::flat, true}),
                         chooserCaseName);

}
