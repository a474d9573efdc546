// Screenshots against a real GL context: the read-back is the right way up and
// puts GL state back, and the application saves its own frame when asked.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "application.h"
#include "glContext.h"
#include "pngDecode.h"
#include "screenshot.h"
#include "tempFolder.h"

namespace {
const int size = 400;

struct colour {
    int r, g, b;
};

colour pixelOf(const unsigned char* p) { return {p[0], p[1], p[2]}; }

bool isRed(colour c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool isGreen(colour c) { return c.g > 200 && c.r < 60 && c.b < 60; }
bool isBlue(colour c) { return c.b > 200 && c.r < 60 && c.g < 60; }
bool isWhite(colour c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// Fills the GL window rectangle (origin bottom left) of the back buffer.
void fill(int x, int y, int w, int h, float r, float g, float b)
{
    glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glClearColor(r, g, b, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
}

TEST(readPicture, givesRowsTopFirstAndLeftToRight)
{
    openTestWindow();
    const int half = size / 2;
    fill(0, half, half, half, 1, 0, 0);      // top left in the window
    fill(half, half, half, half, 0, 1, 0);   // top right
    fill(0, 0, half, half, 0, 0, 1);         // bottom left
    fill(half, 0, half, half, 1, 1, 1);      // bottom right

    rgbImage image;
    std::string error;
    ASSERT_TRUE(readPicture(size, size, image, error)) << error;
    ASSERT_EQ(image.width, size);
    ASSERT_EQ(image.height, size);
    EXPECT_TRUE(isRed(pixelOf(image.at(0, 0))));
    EXPECT_TRUE(isGreen(pixelOf(image.at(size - 1, 0))));
    EXPECT_TRUE(isBlue(pixelOf(image.at(0, size - 1))));
    EXPECT_TRUE(isWhite(pixelOf(image.at(size - 1, size - 1))));
    EXPECT_TRUE(isRed(pixelOf(image.at(half - 1, half - 1))));
    EXPECT_TRUE(isWhite(pixelOf(image.at(half, half))));
}

TEST(readPicture, putsTheReadBufferAndPackAlignmentBack)
{
    openTestWindow();
    glReadBuffer(GL_NONE);   // valid for a window's framebuffer and for an object alike
    glPixelStorei(GL_PACK_ALIGNMENT, 8);

    rgbImage image;
    std::string error;
    EXPECT_TRUE(readPicture(7, 3, image, error)) << error;   // 21-byte rows: needs tight packing inside

    GLint buffer = 0, alignment = 0;
    glGetIntegerv(GL_READ_BUFFER, &buffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(buffer, GL_NONE);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(image.pixels.size(), 7u * 3 * 3);

    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(GLenum(drawBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

// Binds, for its lifetime, a framebuffer object with nothing attached: GL
// refuses to read from it, as it would from any incomplete framebuffer.
class incompleteFramebuffer {
public:
    incompleteFramebuffer()
    {
        gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glGenFramebuffers"));
        bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        remove = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(
            SDL_GL_GetProcAddress("glDeleteFramebuffers"));
        if (!gen || !bind || !remove)
            return;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        gen(1, &id);
        bind(GL_FRAMEBUFFER, id);
    }
    ~incompleteFramebuffer()
    {
        if (!id)
            return;
        bind(GL_FRAMEBUFFER, GLuint(previous));
        remove(1, &id);
    }
    bool bound() const { return id != 0; }

private:
    PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC remove = nullptr;
    GLuint id = 0;
    GLint previous = 0;
};

TEST(readPicture, aFailedReadIsReportedAndGivesNoPicture)
{
    openTestWindow();
    rgbImage image;
    std::string error;
    {
        incompleteFramebuffer unreadable;
        ASSERT_TRUE(unreadable.bound()) << "no framebuffer objects in this GL";
        EXPECT_FALSE(readPicture(size, size, image, error));
    }
    EXPECT_EQ(error.rfind("cannot read the picture back from GL: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the failure was taken, not left for others";

    EXPECT_TRUE(readPicture(4, 4, image, error)) << "the window reads again once it is bound";
}

// The application with its real scene, in plan view with the grid shown, and
// the blue light's marker moved into view at the top right of the picture.
class applicationScreenshot : public testing::Test {
protected:
    static application& app()
    {
        static application* viewer = nullptr;
        if (!viewer) {
            viewer = new application;
            openTestWindow();
            viewer->reshape(size, size);
            std::ostringstream muted;
            std::streambuf* console = std::cout.rdbuf(muted.rdbuf());
                viewer->myInit();
            std::cout.rdbuf(console);
        }
        return *viewer;
    }

    std::string path = "/tmp/screenshotTest-" + std::to_string(getpid()) + ".png";

    void SetUp() override
    {
        application& a = app();
        a.usePlanCam = true;
        a.grid.visible = true;
        // Plan view: +z at the top, +x to the left. Off the terrain and between grid lines.
        a.lights[2].position = vertexVector(-70, 5, 70, 1);
        a.updateWorld(0);
    }

    void TearDown() override { std::remove(path.c_str()); }

    decodedPng renderAndSave()
    {
        app().requestScreenshot(path);
        app().renderScene();
        EXPECT_EQ(app().screenshotError(), "");
        return decodePng(path);
    }
};

TEST_F(applicationScreenshot, planViewIsSavedTheRightWayUp)
{
    decodedPng png = renderAndSave();
    ASSERT_TRUE(png.ok) << png.error;
    ASSERT_EQ(png.width, size);
    ASSERT_EQ(png.height, size);

    // The x axis (red) runs across the middle and the z axis (green) down it;
    // the terrain covers their centre, so look beyond it.
    auto redInRow = [&](int y) {
        int n = 0;
        for (int x = 0; x < 80; x++)
            n += isRed(pixelOf(png.at(x, y))) + isRed(pixelOf(png.at(size - 1 - x, y)));
        return n;
    };
    auto greenInColumn = [&](int x) {
        int n = 0;
        for (int y = 0; y < 80; y++)
            n += isGreen(pixelOf(png.at(x, y))) + isGreen(pixelOf(png.at(x, size - 1 - y)));
        return n;
    };
    EXPECT_GT(redInRow(199) + redInRow(200), 120);
    EXPECT_GT(greenInColumn(199) + greenInColumn(200), 120);
    EXPECT_EQ(redInRow(150), 0);
    EXPECT_EQ(greenInColumn(150), 0);

    // The marker tells top from bottom and left from right.
    int blueByQuadrant[2][2] = {};
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            if (isBlue(pixelOf(png.at(x, y))) && (x < 100 || x >= 300) && (y < 100 || y >= 300))
                blueByQuadrant[y >= 200][x >= 200]++;
    EXPECT_GT(blueByQuadrant[0][1], 0);   // top right
    EXPECT_EQ(blueByQuadrant[0][0] + blueByQuadrant[1][0] + blueByQuadrant[1][1], 0);
}

TEST_F(applicationScreenshot, aRequestIsFulfilledOnceOnly)
{
    renderAndSave();
    ASSERT_EQ(std::remove(path.c_str()), 0);
    app().renderScene();
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// A picture GL could not give back is not saved as a black one.
TEST_F(applicationScreenshot, aFailedReadBackSavesNothingAndIsReported)
{
    tempFolder folder("screenshotTest", tempFolder::enter);
    std::string named, reported;
    {
        incompleteFramebuffer unreadable;
        ASSERT_TRUE(unreadable.bound());
        app().requestScreenshot(path);
        app().renderScene();
        named = app().screenshotError();

        testing::internal::CaptureStderr();
        app().requestNumberedScreenshot();   // F12
        app().renderScene();
        reported = testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_TRUE(folder.names().empty()) << "no numbered file, no temporary";
    EXPECT_NE(named.find("cannot read the picture back"), std::string::npos) << named;
    EXPECT_EQ(reported, "fractal-terrain: " + named + "\n");
}

// Each F12 press saves a file, even several pressed within one frame.
TEST_F(applicationScreenshot, everyNumberedRequestSavesItsOwnFile)
{
    tempFolder folder("screenshotTest", tempFolder::enter);
    testing::internal::CaptureStdout();
    for (int n = 0; n < 3; n++)
        app().requestNumberedScreenshot();
    app().requestScreenshot(path);   // and a named picture in the same frame
    app().renderScene();
    std::string out = testing::internal::GetCapturedStdout();
    app().renderScene();

    EXPECT_EQ(out, "Saved terrain-0001.png\nSaved terrain-0002.png\nSaved terrain-0003.png\n");
    EXPECT_EQ(folder.names(),
              (std::set<std::string>{"terrain-0001.png", "terrain-0002.png", "terrain-0003.png"}));
    EXPECT_EQ(app().screenshotError(), "");
    EXPECT_TRUE(decodePng(path).ok);
}

TEST_F(applicationScreenshot, unwritablePathIsReportedAndLeavesNothing)
{
    const std::string bad = "/tmp/no-such-folder-" + std::to_string(getpid()) + "/a.png";
    app().requestScreenshot(bad);
    app().renderScene();
    EXPECT_NE(app().screenshotError().find("'" + bad + "'"), std::string::npos)
        << app().screenshotError();
}
}
