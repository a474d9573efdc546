// camera::render against a real GL context: the matrix it leaves behind is
// checked by what it does to the camera's own points, not by re-running GLU.
#include "camera.h"
#include "feedback.h"
#include "glContext.h"

#include <cmath>
#include <string>

namespace {

struct cameraCase {
    const char* name;
    vertexVector eye, target, up;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const cameraCase& c, std::ostream* os) { *os << c.name; }

const cameraCase cameraCases[] = {
    {"diagonal", {1, 2, 3, 9}, {4, 5, 6, 9}, {0, 1, 0, 9}},
    {"overhead", {0, 150, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}},
    {"tiltedUpOffAxis", {-7, 0.5f, 20, 0}, {-7.3f, 0.9f, 19.1f, 0}, {0.2f, 1, -0.1f, 0}},
};

double length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

class cameraRender : public ::testing::TestWithParam<cameraCase> {
protected:
    static void SetUpTestSuite() { openTestWindow(); }
    void SetUp() override
    {
        const cameraCase& c = GetParam();
        cam.eye = c.eye;
        cam.target = c.target;
        cam.up = c.up;
    }
    // The look-at matrix render multiplies onto the identity.
    void lookAt(GLfloat m[16])
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        cam.render();
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
    }
    camera cam;
};

// Eye to the origin, target onto -z at its distance, up into the y-z plane
// above the axis; and nothing but a rotation and a translation.
TEST_P(cameraRender, looksFromEyeAtTarget)
{
    GLfloat m[16];
    lookAt(m);
    const vertexVector& e = cam.eye;
    const vertexVector& t = cam.target;
    const vertexVector& u = cam.up;

    auto eye = transform(m, e.x, e.y, e.z, 1);
    EXPECT_NEAR(eye[0], 0, 1e-4);
    EXPECT_NEAR(eye[1], 0, 1e-4);
    EXPECT_NEAR(eye[2], 0, 1e-4);

    auto target = transform(m, t.x, t.y, t.z, 1);
    double distance = length(t.x - e.x, t.y - e.y, t.z - e.z);
    EXPECT_NEAR(target[0], 0, 1e-4);
    EXPECT_NEAR(target[1], 0, 1e-4);
    EXPECT_NEAR(target[2], -distance, 1e-4);

    auto up = transform(m, u.x, u.y, u.z, 0);
    EXPECT_NEAR(up[0], 0, 1e-5);
    EXPECT_GT(up[1], 0);

    for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++) {
            double dot = 0;
            for (int k = 0; k < 3; k++)
                dot += double(m[a * 4 + k]) * m[b * 4 + k];
            EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-5) << "columns " << a << ", " << b;
        }
    double det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                 m[8] * (m[1] * m[6] - m[5] * m[2]);
    EXPECT_NEAR(det, 1, 1e-5) << "the view is mirrored";
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[7], 0);
    EXPECT_EQ(m[11], 0);
    EXPECT_EQ(m[15], 1);
}

// render multiplies the current matrix of the current stack: it neither
// selects the model-view stack nor loads the identity.
TEST_P(cameraRender, multipliesTheCurrentMatrixOfTheCurrentStack)
{
    GLfloat view[16];
    lookAt(view);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(5, -6, 7);
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glRotatef(25, 1, 1, 0);
    glScalef(2, 0.5f, 3);
    GLfloat start[16];
    glGetFloatv(GL_PROJECTION_MATRIX, start);

    cam.render();

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    GLfloat after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    EXPECT_EQ(mode, GL_PROJECTION);
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++) {
            double want = 0;
            for (int k = 0; k < 4; k++)
                want += double(start[k * 4 + row]) * view[col * 4 + k];
            EXPECT_NEAR(after[col * 4 + row], want, 1e-3) << "row " << row << " column " << col;
        }
    GLfloat modelviewAfter[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter);
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(modelviewAfter[k], modelview[k]) << "the model-view matrix changed";
}

INSTANTIATE_TEST_SUITE_P(cameras, cameraRender, ::testing::ValuesIn(cameraCases),
                         [](const auto& info) { return std::string(info.param.name); });

}
