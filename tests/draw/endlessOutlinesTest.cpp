// The endless world's outlines where tiles of two levels meet, captured
// through GL's feedback mode under the viewer's projection (which the level
// of detail measures by) and taken back to the world: the lines of the two
// tiles join.
#include "endlessView.h"
#include "glContext.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

typedef std::array<float, 3> point;   // world x, y, z
typedef std::array<point, 2> segment;

// World units: on the border, or the same height. Depths read back from
// window depths 60 units off are good to a few thousandths.
const float near = 1e-2f;

class endlessOutlines : public perspectiveGlTest {
protected:
    endlessView view{world(), 8, {0, 0}, 2, nearTiles()};
    endlessView::style s;

    static endlessWorld world()
    {
        endlessWorld w;
        w.seed = 20240917;
        return w;
    }
    // Only the tiles out to the border seen: what feedback holds.
    static tileReach nearTiles()
    {
        tileReach r;
        r.growRadius = 210;
        return r;
    }
    void TearDown() override { view.freeLists(); }

    // The lines of one frame from the eye at (10, 60, 0) looking at (60, 0,
    // 0), in world coordinates: GL's feedback gives their window positions.
    std::vector<segment> lines()
    {
        glLoadIdentity();
        gluLookAt(10, 60, 0, 60, 0, 0, 0, 1, 0);
        GLdouble modelview[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        static std::vector<GLfloat> buffer(1 << 23);
        glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        view.draw(s);
        const GLint count = glRenderMode(GL_RENDER);
        EXPECT_GE(count, 0) << "the feedback buffer holds the frame";
        auto world = [&](const GLfloat* w) {
            GLdouble x, y, z;
            gluUnProject(w[0], w[1], w[2], modelview, projection, viewport, &x, &y, &z);
            return point{float(x), float(y), float(z)};
        };
        std::vector<segment> out;
        for (GLint k = 0; k < count;) {
            const GLenum token = GLenum(buffer[std::size_t(k)]);
            if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                out.push_back({world(&buffer[std::size_t(k + 1)]), world(&buffer[std::size_t(k + 4)])});
                k += 7;
            } else if (token == GL_POLYGON_TOKEN) {
                k += 2 + 3 * GLint(buffer[std::size_t(k + 1)]);
            } else {
                ADD_FAILURE() << "unexpected feedback token " << token;
                break;
            }
        }
        return out;
    }
};

bool onBorder(const point& p) { return std::fabs(p[0] - 50) < near; }

// Where a line from either side ends on the border x = 50, between the
// corners: the border's lines there (the two tiles' border lines pass at
// their own heights) are joined by vertical lines from the lowest to the
// highest. Counts the ends where they are not.
int unjoinedEnds(const std::vector<segment>& lines)
{
    std::vector<const segment*> along, upright;
    for (const segment& l : lines)
        if (onBorder(l[0]) && onBorder(l[1]))
            (std::fabs(l[0][2] - l[1][2]) < near ? upright : along).push_back(&l);
    int unjoined = 0;
    for (const segment& l : lines) {
        if (onBorder(l[0]) == onBorder(l[1]))
            continue;
        const point& end = onBorder(l[0]) ? l[0] : l[1];
        const float z = end[2];
        if (std::fabs(z) > 50 - near)
            continue;
        float low = 1e30f, high = -1e30f;
        for (const segment* a : along) {
            const point &p = (*a)[0], &q = (*a)[1];
            if (z < std::min(p[2], q[2]) - near || z > std::max(p[2], q[2]) + near)
                continue;
            const float t = std::clamp((z - p[2]) / (q[2] - p[2]), 0.0f, 1.0f);
            const float h = p[1] + t * (q[1] - p[1]);
            low = std::min(low, h);
            high = std::max(high, h);
        }
        if (!(high - low > near))
            continue;
        std::vector<std::pair<float, float>> spans;
        for (const segment* u : upright)
            if (std::fabs((*u)[0][2] - z) < near)
                spans.push_back(std::minmax((*u)[0][1], (*u)[1][1]));
        std::sort(spans.begin(), spans.end());
        float reached = low;
        for (const auto& span : spans)
            if (span.first <= reached + near)
                reached = std::max(reached, span.second);
        unjoined += reached < high - near ? 1 : 0;
    }
    return unjoined;
}

// Tiles (0, 0) and (1, 0) at levels 8 and 7, each drawn by its level of
// detail; without the stitches the same frame has lines that stop short.
TEST_F(endlessOutlines, joinWhereTilesOfTwoLevelsMeet)
{
    view.follow(-150, 10, 0, 0);
    s.mode = pieceKind::outline;
    s.sea = false;
    lines();   // the camera the tiles' pieces are built for
    view.finish();
    ASSERT_EQ(view.levelShown({0, 0}), 8);
    ASSERT_EQ(view.levelShown({1, 0}), 7);
    for (int frame = 0; frame < 3; frame++)   // drawn from arrays, then compiled, then from lists
        EXPECT_EQ(unjoinedEnds(lines()), 0) << "frame " << frame;
    s.skirts = false;
    EXPECT_GT(unjoinedEnds(lines()), 0) << "nothing to join";
}

}
