// The application's scene set-up, projection and frames, checked through GL
// itself: state queries, the matrices, and pixels read back from the window.
#include "application.h"
#include "glContext.h"
#include "keyEvents.h"
#include "testApplication.h"
#include "windowPicture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Matrix = std::array<GLdouble, 16>;   // column-major, as GL keeps it

// Reads the top of the stack named by which, whatever matrix mode is selected, so callers need no
// glMatrixMode first. The element at a given row and column is m[4 * column + row].
Matrix current(GLenum which)
{
    Matrix m;
    glGetDoublev(which, m.data());
    return m;
}

// m * (x, y, z, w)
std::array<double, 4> transform(const Matrix& m, double x, double y, double z, double w)
{
    std::array<double, 4> r;
    // Each row gathers every fourth element, so a translation sits in elements 12 to 14 and counts
    // only in proportion to w: pass 1 for a point, 0 for a direction.
    for (int row = 0; row < 4; row++)
        r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    return r;
}

// Takes from as a point and ignores its own w. The result's w must stay 1 because nothing divides
// by it, so this suits modelview matrices but not a perspective projection.
void expectMaps(const Matrix& m, const vertexVector& from, double x, double y, double z)
{
    auto r = transform(m, from.x, from.y, from.z, 1);
    EXPECT_NEAR(r[0], x, 1e-3);
    EXPECT_NEAR(r[1], y, 1e-3);
    EXPECT_NEAR(r[2], z, 1e-3);
    EXPECT_NEAR(r[3], 1, 1e-6);
}

bool isRed(const pixel& p) { return p.r > 200 && p.g < 40 && p.b < 40; }
// Any brightness passes as long as green leads, since lit terrain comes in many shades: (30, 60,
// 20) counts, (60, 60, 20) does not.
bool isGreenish(const pixel& p) { return p.g > 40 && p.g > p.r && p.g > p.b; }

// Pixels of the central square (inside the terrain in plan view) that are
// neither the terrain's plain green nor the sea's plain blue.
int notPlainColoured(const windowPicture& picture)
{
    int other = 0;
    // From 250 up with a 45 degree view, half the window covers 250 * tan 22.5 = 103.6 units at
    // height 0, about 1.93 pixels a unit. The terrain's edge at 50 units is thus some 97 pixels
    // from the centre at 200, and this square reaches only 70.
    for (int row = 130; row < 270; row++)
        for (int column = 130; column < 270; column++) {
            pixel p = picture.at(column, row);
            bool green = p.r == 0 && p.g == 255 && p.b == 0;
            bool blue = p.r == 0 && p.g == 0 && p.b == 255;
            other += green || blue ? 0 : 1;
        }
    return other;
}

class Frame : public applicationTest {
protected:
    // A fixed terrain, so that what the pixels show does not depend on the clock.
    void fixTerrain()
    {
        // The seed fixes the shape. The two flags are set after initFractal, so they hold whatever
        // it leaves in them.
        app->fractal.initFractal(2024);
        app->fractal.wireframe = false;
        app->fractal.bezierMode = true;
    }

    // Where a world point lands in the window, through the frame's own matrices.
    void project(const vertexVector& v, int& column, int& row)
    {
        // Uses the viewport and matrices left in GL, so a frame with the wanted camera must have
        // been drawn first. The results go out by reference because ASSERT_EQ can only be used in
        // a function returning void.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        Matrix mv = current(GL_MODELVIEW_MATRIX), proj = current(GL_PROJECTION_MATRIX);
        GLdouble wx, wy, wz;
        ASSERT_EQ(gluProject(v.x, v.y, v.z, mv.data(), proj.data(), viewport, &wx, &wy, &wz),
                  GL_TRUE);
        // Pixel n covers window coordinates n up to n + 1, hence floor: 49.1 is column 49. Rows
        // count upwards from the bottom, as GL has them.
        column = int(std::floor(wx));
        row = int(std::floor(wy));
    }
};

// ---- scene set-up ----

TEST_F(Frame, setUpGivesStartState)
{
    EXPECT_TRUE(app->lighting);
    EXPECT_FALSE(app->usePlanCam);
    // SDL hands out the address of its own key array, so equal pointers mean the application sees
    // key changes live. Later tests swap in an array of their own.
    EXPECT_EQ(app->keys, SDL_GetKeyState(nullptr));
    EXPECT_FALSE(app->grid.visible);
    EXPECT_EQ(app->grid.size, 100);
    EXPECT_TRUE(app->fractal.bezierMode);
    EXPECT_FALSE(app->fractal.wireframe);

    const camera& plan = app->planCam;
    // The plan camera looks straight down the y axis, so its up vector has to lie along another
    // axis; here it is +z.
    const vertexVector expected[3] = {{0, 250, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}};
    const vertexVector* actual[3] = {&plan.eye, &plan.target, &plan.up};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(actual[i]->x, expected[i].x) << "plan vector " << i;
        EXPECT_EQ(actual[i]->y, expected[i].y) << "plan vector " << i;
        EXPECT_EQ(actual[i]->z, expected[i].z) << "plan vector " << i;
        EXPECT_EQ(actual[i]->w, 0) << "plan vector " << i;
    }

    const pawn& p = app->player;
    EXPECT_EQ(p.position.x, -80);
    EXPECT_EQ(p.position.y, 100);
    EXPECT_EQ(p.position.z, -80);
    EXPECT_EQ(p.position.w, 0);
    // Compared exactly, so the f suffix matters: the double -0.785 is a slightly different number
    // from the nearest float.
    EXPECT_EQ(p.yaw, -0.785f);
    EXPECT_EQ(p.headPitch, -0.785f);
    EXPECT_EQ(p.headOffset.y, 10);
}

TEST_F(Frame, setUpCreatesThreeLights)
{
    struct Expected {
        GLenum id;
        float x, y, z;
        float r, g, b;
    };
    // Each light has one pure colour channel, which lets the marker test tell them apart by pixel.
    // A position w of 1 means a light at a place, where 0 would mean a direction.
    const Expected lights[3] = {
        {GL_LIGHT0, -100, 10, -100, 1, 0, 0},
        {GL_LIGHT1, 100, 50, -100, 0, 1, 0},
        {GL_LIGHT2, -100, 10, 100, 0, 0, 1},
    };
    for (int n = 0; n < 3; n++) {
        SCOPED_TRACE(testing::Message() << "light " << n);
        const light& l = app->lights[n];
        const Expected& e = lights[n];
        EXPECT_EQ(l.lightId, e.id);
        EXPECT_EQ(l.position.x, e.x);
        EXPECT_EQ(l.position.y, e.y);
        EXPECT_EQ(l.position.z, e.z);
        EXPECT_EQ(l.position.w, 1);
        EXPECT_EQ(l.motion.x, 0);
        EXPECT_EQ(l.motion.y, 0);
        EXPECT_EQ(l.motion.z, 0);
        EXPECT_EQ(l.motion.w, 0);
        EXPECT_EQ(l.colour.x, e.r);
        EXPECT_EQ(l.colour.y, e.g);
        EXPECT_EQ(l.colour.z, e.b);
        EXPECT_EQ(l.colour.w, 0);
        EXPECT_TRUE(l.enabled);
    }
}

TEST_F(Frame, setUpEnablesFixedState)
{
    // GL_MAP2_VERTEX_3 is what lets GL's evaluators produce surface vertices. GL_LIGHTING is not
    // listed because the lighting flag decides it, as the frame tests check.
    for (GLenum cap : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2, GL_DEPTH_TEST, GL_COLOR_MATERIAL,
                       GL_MAP2_VERTEX_3})
        EXPECT_TRUE(glIsEnabled(cap)) << std::hex << cap;
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // GL keeps an error until it is asked for, so this also catches one raised earlier and not yet
    // read.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// ---- projection ----

// The window's own aspect: at 400 x 400 the projection is exactly as ever.
TEST_F(Frame, reshapeFollowsTheWindowsAspect)
{
    // The cotangent of half the 45 degree field of view, about 2.414. Only the x scale depends on
    // the aspect: at 800 x 300 it is 2.414 * 300 / 800 = 0.905.
    const double f = 1 / std::tan(22.5 * M_PI / 180);
    const int sizes[][2] = {{400, 400}, {800, 300}, {123, 456}, {1, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        // Leave junk on the projection to show reshape replaces it.
        glMatrixMode(GL_PROJECTION);
        glScalef(3, 2, 1);
        // Leaves the wrong matrix mode selected, so reshape has to choose the projection itself
        // and finish in modelview mode.
        glMatrixMode(GL_TEXTURE);

        app->reshape(size[0], size[1]);

        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], size[0]);
        EXPECT_EQ(viewport[3], size[1]);

        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);

        // The perspective matrix for near 1 and far 1000: element 10 is -(1000 + 1) / (1000 - 1),
        // element 14 is -2 * 1000 * 1 / 999, and the -1 in element 11 puts the distance ahead into
        // w.
        Matrix expected = {};
        expected[0] = f * size[1] / size[0];
        expected[5] = f;
        expected[10] = -1001.0 / 999;
        expected[11] = -1;
        expected[14] = -2.0 * 1000 / 999;
        Matrix m = current(GL_PROJECTION_MATRIX);
        for (int i = 0; i < 16; i++)
            EXPECT_NEAR(m[i], expected[i], 1e-5) << "element " << i;
    }
    // The loop ends at 1 x 1, so the square view is put back for whatever draws next in this
    // context.
    app->reshape(400, 400);
}

// ---- frames ----

TEST_F(Frame, firstFrameIsPlayersLitView)
{
    fixTerrain();
    glMatrixMode(GL_MODELVIEW);
    glScalef(5, 5, 5);   // junk a frame must not build on
    frame();

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    Matrix mv = current(GL_MODELVIEW_MATRIX);
    // Eye = position + head offset; it looks one unit ahead, 45 degrees down
    // along the diagonal towards the origin.
    expectMaps(mv, vertexVector(-80, 110, -80), 0, 0, 0);
    // One unit along the view drops sin 0.785 = 0.707 and moves 0.5 along both x and z. Strictly
    // the z step is cos squared, 0.5004, which is within the 1e-3 that expectMaps allows.
    const double down = std::sin(0.785), level = std::cos(0.785) * std::sin(0.785);
    expectMaps(mv, vertexVector(float(-80 + level), float(110 - down), float(-80 + level)), 0, 0,
               -1);
    // The origin lies ahead, near the middle of the picture (yaw -0.785 is
    // not exactly a quarter turn, hence the tolerance).
    auto origin = transform(mv, 0, 0, 0, 1);
    EXPECT_NEAR(origin[0], 0, 0.5);
    // In eye space ahead is negative z.
    EXPECT_LT(origin[2], 0);

    windowPicture picture;
    EXPECT_GT(picture.count(isGreenish), 1000) << "terrain is drawn and lit green";
    EXPECT_EQ(picture.count(isRed), 0) << "no grid axis, and the red light is behind the eye";
    EXPECT_GT(picture.count(isBlack), 0) << "sky stays clear";
}

TEST_F(Frame, planViewIgnoresThePawn)
{
    app->usePlanCam = true;
    frame();
    Matrix first = current(GL_MODELVIEW_MATRIX);
    expectMaps(first, vertexVector(0, 250, 0), 0, 0, 0);
    expectMaps(first, vertexVector(0, 0, 0), 0, 0, -250);
    // +z is up the screen, and so +x is to the left when looking down.
    auto up = transform(first, 0, 0, 1, 0);
    // With w at 0 this is a direction, so the camera's height of 250 drops out and only the
    // rotation is tested.
    EXPECT_NEAR(up[1], 1, 1e-6);
    auto x = transform(first, 1, 0, 0, 0);
    EXPECT_NEAR(x[0], -1, 1e-6);

    Uint8 states[SDLK_LAST] = {};
    states[SDLK_UP] = states[SDLK_RIGHT] = states[SDLK_PAGEUP] = 1;
    app->keys = states;
    const vertexVector before = app->player.position;
    app->updateWorld(200);
    app->renderScene();
    EXPECT_NE(app->player.position.x, before.x) << "the pawn still moves under the keys";
    // Compared without tolerance: the plan camera's vectors have not changed, so any difference
    // means the pawn leaked into the view.
    EXPECT_EQ(current(GL_MODELVIEW_MATRIX), first);
}

TEST_F(Frame, switchingBackShowsPawnsCurrentView)
{
    app->usePlanCam = true;
    frame();
    Uint8 states[SDLK_LAST] = {};
    states[SDLK_UP] = states[SDLK_LEFT] = states[SDLK_PAGEUP] = 1;
    app->keys = states;
    for (int pass = 0; pass < 5; pass++) {
        app->updateWorld(100);
        app->renderScene();
    }
    // Released before frame(), so the angles below come from the five passes alone: 5 * 100 at
    // 0.001 radians a unit is 0.5.
    states[SDLK_UP] = states[SDLK_LEFT] = states[SDLK_PAGEUP] = 0;

    SDL_Event tab = keyEvent(SDLK_TAB);
    app->processKeys(&tab.key);
    frame();

    const pawn& p = app->player;
    ASSERT_NEAR(p.yaw, -0.785f - 0.5f, 1e-4);
    ASSERT_NEAR(p.headPitch, -0.785f + 0.5f, 1e-4);
    vertexVector eye(p.position.x, p.position.y + 10, p.position.z);
    // Had the pawn not moved, the view checked below could not be told from the starting one.
    EXPECT_NE(eye.x, -80);
    Matrix mv = current(GL_MODELVIEW_MATRIX);
    expectMaps(mv, eye, 0, 0, 0);
    const double yaw = p.yaw, pitch = p.headPitch;
    // Yaw 0 faces +z and a negative yaw turns towards +x. With yaw -1.285 and pitch -0.285 the
    // step is about (0.92, -0.28, 0.27), one unit long.
    vertexVector ahead(float(eye.x - std::sin(yaw) * std::cos(pitch)),
                       float(eye.y + std::sin(pitch)),
                       float(eye.z + std::cos(yaw) * std::cos(pitch)));
    expectMaps(mv, ahead, 0, 0, -1);
}

TEST_F(Frame, gridAxesInPlanView)
{
    fixTerrain();
    app->usePlanCam = true;
    frame();
    // Outside the terrain (|x|, |z| > 50) and inside the grid (< 100), where
    // nothing else is drawn: columns and rows 20..80 and 320..380.
    const int outer[] = {20, 35, 50, 65, 80, 320, 335, 350, 365, 380};
    // The line z = 0 falls on the boundary between rows 199 and 200 and may be drawn in either, so
    // a few rows around it are searched.
    auto redNear = [](const windowPicture& p, int column) {
        for (int row = 197; row <= 203; row++)
            if (isRed(p.at(column, row)))
                return true;
        return false;
    };
    auto greenNear = [](const windowPicture& p, int row) {
        for (int column = 197; column <= 203; column++) {
            pixel px = p.at(column, row);
            if (px.g > 200 && px.r < 40 && px.b < 40)
                return true;
        }
        return false;
    };
    {
        windowPicture hidden;
        for (int c : outer) {
            EXPECT_FALSE(redNear(hidden, c)) << "column " << c;
            EXPECT_FALSE(greenNear(hidden, c)) << "row " << c;
        }
        EXPECT_EQ(hidden.count(isRed), 0);
    }

    SDL_Event f10 = keyEvent(SDLK_F10);
    app->processKeys(&f10.key);
    // The key only changes the setting; the picture shows the grid once another frame is drawn.
    frame();
    windowPicture shown;
    for (int c : outer) {
        EXPECT_TRUE(redNear(shown, c)) << "red z = 0 line crosses column " << c;
        EXPECT_TRUE(greenNear(shown, c)) << "green x = 0 line crosses row " << c;
        // The axes run through the centre only, not along a quarter line.
        EXPECT_FALSE(isRed(shown.at(c, 100))) << "column " << c;
        EXPECT_FALSE(isRed(shown.at(c, 300))) << "column " << c;
    }
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "the grid restores lighting";
}

TEST_F(Frame, markersGreyWithLightingOff)
{
    fixTerrain();
    // Put the three markers in the plan view, away from terrain and axes.
    const vertexVector places[3] = {{75, 10, 75, 1}, {-75, 10, 75, 1}, {75, 10, -75, 1}};
    // At height 10 the plan view reaches 240 * tan 22.5 = 99.4 units from the centre, so lights
    // placed at 100 would have their centres just outside it.
    for (int n = 0; n < 3; n++)
        app->lights[n].position = places[n];
    app->usePlanCam = true;

    frame();
    int column[3], row[3];
    for (int n = 0; n < 3; n++) {
        // The first marker, at x = z = 75, lands 75 / 99.4 * 200 = 150.9 pixels from the centre:
        // column 49, since +x runs left, and row 350.
        project(places[n], column[n], row[n]);
        ASSERT_TRUE(column[n] > 2 && column[n] < 397 && row[n] > 2 && row[n] < 397);
    }
    {
        windowPicture lit;
        const pixel own[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        for (int n = 0; n < 3; n++) {
            pixel p = lit.at(column[n], row[n]);
            EXPECT_EQ(p.r, own[n].r) << "light " << n;
            EXPECT_EQ(p.g, own[n].g) << "light " << n;
            EXPECT_EQ(p.b, own[n].b) << "light " << n;
        }
    }

    app->lighting = false;
    frame();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    windowPicture unlit;
    for (int n = 0; n < 3; n++) {
        // The pixel positions from the lit frame still hold, as neither the plan camera nor the
        // markers have moved.
        pixel p = unlit.at(column[n], row[n]);
        EXPECT_NEAR(p.r, 26, 2) << "light " << n;
        EXPECT_NEAR(p.g, 26, 2) << "light " << n;
        EXPECT_NEAR(p.b, 26, 2) << "light " << n;
        // Switching lighting off leaves each light's own enabled flag alone, so switching it on
        // again needs no record of which were lit.
        EXPECT_TRUE(app->lights[n].enabled);
    }
}

TEST_F(Frame, lightingFlagDecidesShading)
{
    fixTerrain();
    app->usePlanCam = true;
    frame();
    EXPECT_GT(notPlainColoured(windowPicture()), 0) << "lit, the terrain and sea are shaded";

    // F5 takes effect in the frame of the same pass.
    SDL_Event f5 = keyEvent(SDLK_F5);
    app->processKeys(&f5.key);
    frame();
    // Every pixel of the square must match exactly, so a single blended or shaded one fails the
    // test.
    EXPECT_EQ(notPlainColoured(windowPicture()), 0) << "unlit, only plain green and blue remain";
}

}
