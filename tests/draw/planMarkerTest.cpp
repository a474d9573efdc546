// The plan view's marker through a real GL context: where its pixels land,
// which way it points, and the GL state it leaves.
#include "glContext.h"
#include "planMarker.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const int side = 400;
const double pixelsPerUnit = side / 100.0;   // the view spans -50..50 world units

// Looks straight down on y = 0: world x to the right, world -z up the picture.
void lookDown()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-50, 50, -50, 50, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);
}

struct screenPoint {
    double x, y;   // pixels, y counted from the bottom as in GL
};

screenPoint onScreen(double worldX, double worldZ)
{
    return {(worldX + 50) * pixelsPerUnit, (-worldZ + 50) * pixelsPerUnit};
}

// The centre of the yellow pixels and the yellow pixel farthest from it.
struct yellowShape {
    int count = 0;
    screenPoint centre{0, 0};
    screenPoint farthest{0, 0};
};

yellowShape readYellow()
{
    std::vector<unsigned char> data(side * side * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, side, side, GL_RGB, GL_UNSIGNED_BYTE, data.data());
    std::vector<screenPoint> points;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const unsigned char* p = &data[(y * side + x) * 3];
            if (p[0] > 200 && p[1] > 200 && p[2] < 60)
                points.push_back({x + 0.5, y + 0.5});
        }
    yellowShape s;
    s.count = int(points.size());
    for (const screenPoint& p : points) {
        s.centre.x += p.x / s.count;
        s.centre.y += p.y / s.count;
    }
    double best = -1;
    for (const screenPoint& p : points) {
        double d = std::hypot(p.x - s.centre.x, p.y - s.centre.y);
        if (d > best) {
            best = d;
            s.farthest = p;
        }
    }
    return s;
}

struct markerCase {
    const char* name;
    float x, z;           // the pawn's place
    float facingX, facingZ;
};

class planMarkerPixels : public glTest, public testing::WithParamInterface<markerCase> {};

TEST_P(planMarkerPixels, sitAtThePawnAndPointWhereItFaces)
{
    const markerCase& c = GetParam();
    lookDown();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    planMarker marker;
    marker.render(vertexVector(c.x, 37, c.z, 0), vertexVector(c.facingX, 0, c.facingZ, 0));
    yellowShape s = readYellow();

    // An arrowhead 10 units long and 8 wide: about 40 x 32 pixels, half of it filled.
    double area = 0.5 * marker.length * 0.8 * marker.length * pixelsPerUnit * pixelsPerUnit;
    EXPECT_NEAR(s.count, area, area * 0.1);
    screenPoint expected = onScreen(c.x, c.z);
    EXPECT_NEAR(s.centre.x, expected.x, 3);
    EXPECT_NEAR(s.centre.y, expected.y, 3);

    // The tip is the point farthest from the centre, in the facing direction.
    double wanted = std::atan2(-c.facingZ, c.facingX);   // world -z is up the picture
    double got = std::atan2(s.farthest.y - s.centre.y, s.farthest.x - s.centre.x);
    double apart = std::remainder(got - wanted, 2 * M_PI);
    EXPECT_LT(std::fabs(apart), 0.2) << "points at " << got << " instead of " << wanted;
}

INSTANTIATE_TEST_SUITE_P(
    table, planMarkerPixels,
    testing::Values(markerCase{"centreFacingPlusZ", 0, 0, 0, 1},
                    markerCase{"offCentreFacingPlusX", 20, -10, 1, 0},
                    markerCase{"diagonalFacingUnnormalised", -25, 15, -3, -3},
                    markerCase{"nearTheCornerFacingMinusZ", 40, 40, 0, -0.5f}),
    [](const testing::TestParamInfo<markerCase>& info) { return std::string(info.param.name); });

// Drawn over a lit, depth-tested scene, it must leave both as they were and
// still show: the depth test off while it draws, so land above y = 0 does not hide it.
TEST_F(glTest, planMarkerShowsOverNearerGeometryAndPutsStateBack)
{
    lookDown();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glColor3f(0, 0, 1);
    glBegin(GL_QUADS);   // a blue floor at y = 5, nearer the eye than the marker
        glVertex3f(-50, 5, -50);
        glVertex3f(-50, 5, 50);
        glVertex3f(50, 5, 50);
        glVertex3f(50, 5, -50);
    glEnd();
    glEnable(GL_LIGHTING);

    planMarker().render(vertexVector(0, 0, 0, 0), vertexVector(0, 0, 1, 0));

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(current[0], 0);
    EXPECT_EQ(current[2], 1);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    EXPECT_GT(readYellow().count, 500);
}

}
