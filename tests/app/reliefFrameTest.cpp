// Frames in the relief look through a real GL context: the GL state a frame
// leaves, the sky, the fog, where snow and sand appear on screen, the
// coloured lights, and the plain look coming back unchanged.
#include "application.h"
#include "glContext.h"
#include "grownLandscape.h"
#include "keyEvents.h"
#include "reliefSky.h"
#include "testApplication.h"
#include "windowPicture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Within the 5/6/5-bit framebuffer's rounding of the sky colour.
bool isSky(const pixel& p)
{
    return std::abs(p.r - int(reliefLook::sky[0] * 255)) <= 9 &&
           std::abs(p.g - int(reliefLook::sky[1] * 255)) <= 5 &&
           std::abs(p.b - int(reliefLook::sky[2] * 255)) <= 9;
}

double skyDistance(const pixel& p)
{
    return std::hypot(std::hypot(p.r - reliefLook::sky[0] * 255, p.g - reliefLook::sky[1] * 255),
                      p.b - reliefLook::sky[2] * 255);
}

bool isSnow(const pixel& p) { return p.r > 225 && p.g > 225 && p.b > 225; }
bool isSand(const pixel& p) { return p.r > 190 && p.g > 170 && p.b < p.r - 40; }

// What a frame may change and must put back.
struct glState {
    std::array<GLboolean, 10> enabled;
    GLint shadeModel, fogMode;
    std::array<GLfloat, 4> clearColour, fogColour, sunDiffuse, current;

    static glState read()
    {
        glState s;
        const GLenum caps[] = {GL_FOG,    GL_LIGHTING, GL_LIGHT0,         GL_LIGHT1, GL_LIGHT2,
                               GL_LIGHT3, GL_BLEND,    GL_COLOR_MATERIAL, GL_DEPTH_TEST,
                               GL_NORMALIZE};
        for (std::size_t k = 0; k < s.enabled.size(); k++)
            s.enabled[k] = glIsEnabled(caps[k]);
        glGetIntegerv(GL_SHADE_MODEL, &s.shadeModel);
        glGetIntegerv(GL_FOG_MODE, &s.fogMode);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour.data());
        glGetFloatv(GL_FOG_COLOR, s.fogColour.data());
        glGetLightfv(reliefSky::sunLight, GL_DIFFUSE, s.sunDiffuse.data());
        glGetFloatv(GL_CURRENT_COLOR, s.current.data());
        return s;
    }
    bool operator==(const glState& o) const
    {
        return enabled == o.enabled && shadeModel == o.shadeModel && fogMode == o.fogMode &&
               clearColour == o.clearColour && fogColour == o.fogColour && sunDiffuse == o.sunDiffuse;
    }
};

class reliefFrame : public applicationTest {
protected:
    void SetUp() override
    {
        applicationTest::SetUp();
        if (!app)
            return;
        growFixedLandscape(*app);
        app->fractal.bezierMode = true;
    }

    void TearDown() override
    {
        if (app)
            app->setLook(false);   // the next test's window starts plain
    }

    void press(SDLKey key)
    {
        SDL_Event event = keyEvent(key);
        testing::internal::CaptureStdout();
        app->processKeys(&event.key);
        testing::internal::GetCapturedStdout();
    }

    // Where a world point lands in the window, through the last frame's matrices.
    bool project(float x, float y, float z, int& column, int& row)
    {
        GLdouble modelview[16], projection[16], wx, wy, wz;
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz) != GL_TRUE)
            return false;
        column = int(std::floor(wx));
        row = int(std::floor(wy));
        return column >= 0 && row >= 0 && column < windowPicture::size && row < windowPicture::size;
    }
};

struct modeCase {
    const char* name;
    int depth;
    bool bezier, wireframe;
};

class reliefFrameModes : public reliefFrame, public testing::WithParamInterface<modeCase> {};

TEST_P(reliefFrameModes, leaveTheGlStateAsTheyFoundIt)
{
    const modeCase& c = GetParam();
    app->fractal.initFractal(grownRecipe(7, c.depth));
    app->fractal.bezierMode = c.bezier;
    app->fractal.wireframe = c.wireframe;
    app->setLook(true);
    frame();   // the first frame switches the coloured lights off
    const glState before = glState::read();
    frame();
    EXPECT_TRUE(glState::read() == before);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(application, reliefFrameModes,
                         testing::Values(modeCase{"bezier4", 4, true, false},
                                         modeCase{"triangles4", 4, false, false},
                                         modeCase{"outlines4", 4, false, true},
                                         modeCase{"bezier7", 7, true, false},
                                         modeCase{"triangles7", 7, false, false}),
                         [](const testing::TestParamInfo<modeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(reliefFrame, theSkyFillsWhatThePlainLookLeavesBlack)
{
    frame();
    const windowPicture plain;
    app->setLook(true);
    frame();
    const windowPicture relief;
    int black = 0, skyThere = 0;
    for (int row = 0; row < windowPicture::size; row++)
        for (int column = 0; column < windowPicture::size; column++)
            if (isBlack(plain.at(column, row))) {
                black++;
                skyThere += isSky(relief.at(column, row)) ? 1 : 0;
            }
    ASSERT_GT(black, 10000) << "the start view shows empty space above the land";
    EXPECT_EQ(skyThere, black);
}

// A level plateau, all one colour under the sun: only the fog tells near from far.
TEST_F(reliefFrame, farLandIsNearerTheSkyColourThanNearLand)
{
    const int depth = 4, n = 17;
    std::vector<float> heights(n * n, 2.0f);
    heights[16 * n] = 40;   // one peak at a side corner, so the plateau is grass-high, not the top
    landscapeRecipe plateau;
    plateau.heightmap = "plateau.png";
    app->fractal.initFractal(plateau, heightsFile(depth, heights));
    app->fractal.bezierMode = true;   // as start-up left it
    app->setLook(true);
    app->player.teleport(vertexVector(-130, 40, -130, 0), -0.785f, -0.2f);
    frame();
    const windowPicture shot;
    // Along the diagonal, from 150 to 250 units from the eye, all in the fog.
    std::vector<double> distances;
    for (float t : {-30.0f, -15.0f, 0.0f, 15.0f, 30.0f, 45.0f}) {
        int column, row;
        ASSERT_TRUE(project(t, 2, t, column, row)) << t;
        distances.push_back(skyDistance(shot.at(column, row)));
    }
    for (std::size_t k = 1; k < distances.size(); k++)
        EXPECT_LT(distances[k], distances[k - 1]) << "point " << k;
    EXPECT_LT(distances.back(), 0.85 * distances.front());
}

// Looking straight down from close enough for no fog: each grid point's pixel
// shows the land's colour there, lit by the sun.
TEST_F(reliefFrame, snowOnlyNearTheTopAndSandOnlyNearTheWaterline)
{
    app->fractal.initFractal(grownRecipe(11, 6));
    app->setLook(true);
    app->usePlanCam = true;
    app->planCam.eye.set(0, 140, 0);
    frame();
    const windowPicture shot;
    const cFractal& land = app->fractal;
    const float high = land.highest(), low = land.lowest();
    int snow = 0, sand = 0;
    for (int i = 0; i < land.points(); i++)
        for (int j = 0; j < land.points(); j++) {
            const vertexVector& v = land.vertices[i][j];
            int column, row;
            if (!project(v.x, v.y, v.z, column, row))
                continue;
            const pixel p = shot.at(column, row);
            if (isSnow(p)) {
                snow++;
                EXPECT_GT(v.y, 0.75f * high) << "snow at point " << i << ", " << j;
            }
            if (isSand(p)) {
                sand++;
                EXPECT_TRUE(v.y < 0.1f * high && v.y > 0.1f * low) << "sand at " << i << ", " << j;
            }
        }
    EXPECT_GT(snow, 0);
    EXPECT_GT(sand, 20);
}

TEST_F(reliefFrame, colouredLightsAreOffUnlessSwitchedOnAndComeBackAfter)
{
    app->lights[1].enabled = false;
    press(SDLK_F3);
    ASSERT_TRUE(app->fractal.relief());
    frame();
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    press(SDLK_1);
    frame();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    press(SDLK_F3);
    EXPECT_FALSE(app->fractal.relief());
    EXPECT_TRUE(app->lights[0].enabled);
    EXPECT_FALSE(app->lights[1].enabled);
    EXPECT_TRUE(app->lights[2].enabled);
}

// Linear fog leaves land nearer than its start untouched: from a low
// viewpoint over a chunked landscape some pieces are that near and drawn
// without fog, and the picture is the one drawn with fog on every piece.
TEST_F(reliefFrame, piecesNearerThanTheFogAreDrawnWithoutItAndLookTheSame)
{
    app->fractal.initFractal(grownRecipe(5, 8));
    app->setLook(true);
    app->player.teleport(vertexVector(-62, 20, -62, 0), -0.785f, -0.12f);
    terrainRenderer& renderer = app->fractal.drawing.renderer;
    for (bool bezier : {true, false}) {
        SCOPED_TRACE(bezier ? "bezier" : "triangles");
        app->fractal.bezierMode = bezier;
        renderer.settings.skipFogWhereNone = false;
        for (int n = 0; n < 4; n++)   // every piece compiled: the picture is the lists'
            frame();
        EXPECT_EQ(renderer.piecesWithoutFog(), 0u);
        const windowPicture fogEverywhere;
        renderer.settings.skipFogWhereNone = true;
        frame();
        const std::size_t near = renderer.piecesWithoutFog();
        EXPECT_GT(near, 0u);
        EXPECT_LT(near, renderer.piecesDrawn()) << "some land should lie in the fog";
        EXPECT_TRUE(windowPicture() == fogEverywhere);
        EXPECT_FALSE(glIsEnabled(GL_FOG));
    }
}

TEST_F(reliefFrame, switchingTheLookTwiceGivesThePlainPictureBack)
{
    frame();   // a window's first frame starts from GL's initial current normal
    frame();
    const windowPicture before;
    press(SDLK_F3);
    frame();
    const windowPicture relief;
    EXPECT_FALSE(relief == before);
    press(SDLK_F3);
    frame();
    EXPECT_TRUE(windowPicture() == before);
}

TEST_F(reliefFrame, captionNamesTheLook)
{
    app->setLook(true);
    EXPECT_EQ(app->caption().substr(app->caption().size() - 13), ", relief look");
    app->setLook(false);
    EXPECT_EQ(app->caption().find("relief"), std::string::npos);
}

}
