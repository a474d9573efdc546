// light::render against a real GL context: the GL light's switch, colour and
// eye-space position read back, and the marker captured in feedback mode.
#include "feedback.h"
#include "glContext.h"
#include "light.h"

#include <GL/glu.h>

#include <string>

namespace {

class lightRender : public glTest {
protected:
    void SetUp() override
    {
        glTest::SetUp();
        // A view that moves, turns and tilts, so eye space differs from world space.
        gluLookAt(10, 20, 30, -5, 2, 4, 0.3, 1, 0.1);
        glGetFloatv(GL_MODELVIEW_MATRIX, view);
        for (GLenum id : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2})
            glDisable(id);
    }
    void TearDown() override
    {
        glDisable(GL_LIGHTING);
        glPointSize(1);
    }
    GLfloat view[16];
};

struct lightCase {
    const char* name;
    GLenum id;
    vertexVector position;
    vertexVector colour;
    bool enabled;
    bool lighting;   // GL_LIGHTING on entry
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const lightCase& c, std::ostream* os) { *os << c.name; }

const lightCase lightCases[] = {
    {"onUnderLighting", GL_LIGHT0, {12, -3, 40, 1}, {1, 0.5f, 0.25f, 0.75f}, true, true},
    {"offUnderLighting", GL_LIGHT1, {-20, 5, 7, 1}, {0.2f, 0.9f, 0.4f, 1}, false, true},
    {"onWithoutLighting", GL_LIGHT2, {3, 8, -15, 1}, {0.6f, 0.3f, 1, 0.5f}, true, false},
    {"offWithoutLighting", GL_LIGHT0, {0, 30, 0, 1}, {1, 1, 0, 1}, false, false},
    {"directional", GL_LIGHT1, {0.5f, 1, -0.25f, 0}, {0.7f, 0.7f, 0.2f, 1}, true, true},
    {"oddW", GL_LIGHT2, {4, 6, 8, 2}, {0, 0, 1, 1}, true, true},
};

class lightRenderCases : public lightRender, public ::testing::WithParamInterface<lightCase> {};

TEST_P(lightRenderCases, sendsSwitchColourAndPositionThenDrawsItsMarker)
{
    const lightCase& c = GetParam();
    light l(c.id, c.position, vertexVector(9, 9, 9, 9), c.colour, c.enabled);
    // The opposite switch beforehand, so render has to set it.
    if (c.enabled)
        glDisable(c.id);
    else
        glEnable(c.id);
    if (c.lighting)
        glEnable(GL_LIGHTING);
    glPointSize(3);

    auto prims = captureFeedback([&] { l.render(); });

    EXPECT_EQ(glIsEnabled(c.id), c.enabled ? GL_TRUE : GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), c.lighting ? GL_TRUE : GL_FALSE);
    GLfloat pointSize = 0;
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    EXPECT_EQ(pointSize, 1);

    GLfloat diffuse[4];
    glGetLightfv(c.id, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[0], c.colour.x);
    EXPECT_EQ(diffuse[1], c.colour.y);
    EXPECT_EQ(diffuse[2], c.colour.z);
    EXPECT_EQ(diffuse[3], c.colour.w);

    // GL keeps the position in eye space: the view times the world position, w carried.
    GLfloat position[4];
    glGetLightfv(c.id, GL_POSITION, position);
    auto eye = transform(view, c.position.x, c.position.y, c.position.z, c.position.w);
    for (size_t k = 0; k < 4; k++)
        EXPECT_NEAR(position[k], eye[k], 1e-4) << "component " << k;

    // The marker: one point at x, y, z (w plays no part), flat-coloured.
    ASSERT_EQ(prims.size(), 1u);
    ASSERT_EQ(prims[0].token, GLenum(GL_POINT_TOKEN));
    const auto& v = prims[0].vertices[0];
    auto at = transform(view, c.position.x, c.position.y, c.position.z, 1);
    EXPECT_NEAR(v.x, at[0], 1e-3);
    EXPECT_NEAR(v.y, at[1], 1e-3);
    EXPECT_NEAR(v.z, at[2], 1e-2);
    bool ownColour = c.enabled && c.lighting;
    EXPECT_EQ(v.r, ownColour ? c.colour.x : 0.1f);
    EXPECT_EQ(v.g, ownColour ? c.colour.y : 0.1f);
    EXPECT_EQ(v.b, ownColour ? c.colour.z : 0.1f);
    EXPECT_EQ(v.a, 1) << "the colour's fourth component reached the marker";
}

INSTANTIATE_TEST_SUITE_P(cases, lightRenderCases, ::testing::ValuesIn(lightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// toggle only flips the flag; GL hears of it at the next render.
TEST_F(lightRender, toggleReachesGLOnlyThroughRender)
{
    light l(GL_LIGHT1, vertexVector(1, 2, 3, 1), vertexVector(0.5f, 0, 0.5f), vertexVector(1, 0, 0, 1),
            true);
    glEnable(GL_LIGHTING);
    l.render();
    ASSERT_EQ(glIsEnabled(GL_LIGHT1), GL_TRUE);

    l.toggle();
    EXPECT_FALSE(l.enabled);
    EXPECT_EQ(glIsEnabled(GL_LIGHT1), GL_TRUE) << "toggle made a GL call";
    l.render();
    EXPECT_EQ(glIsEnabled(GL_LIGHT1), GL_FALSE);

    // Twice without a render in between: the object and GL are as before.
    light before = l;
    l.toggle();
    l.toggle();
    EXPECT_EQ(l.enabled, before.enabled);
    EXPECT_EQ(l.lightId, before.lightId);
    EXPECT_EQ(glIsEnabled(GL_LIGHT1), GL_FALSE);
    l.render();
    EXPECT_EQ(glIsEnabled(GL_LIGHT1), GL_FALSE);
}

}
