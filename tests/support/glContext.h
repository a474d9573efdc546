// Opens the one SDL OpenGL window a test program may have (SDL 1.2 allows a
// single video surface), 400 x 400 with the viewer's framebuffer request,
// and leaves its context current. Needs an X display.
#ifndef TESTS_GLCONTEXT_H
#define TESTS_GLCONTEXT_H

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>

inline void openTestWindow()
{
    static bool open = false;
    if (open)
        return;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    ASSERT_NE(SDL_SetVideoMode(400, 400, 0, SDL_OPENGL | SDL_ANYFORMAT), nullptr) << SDL_GetError();
    open = true;
}

// A fixture on the shared window that starts each test from an identity
// modelview matrix, current, with lighting off.
class glTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { openTestWindow(); }
    void SetUp() override
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
    }
};

// The same, looking through the viewer's 45-degree projection over the whole
// window, with depth testing on for the test's length.
class perspectiveGlTest : public glTest {
protected:
    void SetUp() override
    {
        glTest::SetUp();
        glViewport(0, 0, 400, 400);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45, 1, 1, 1000);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_DEPTH_TEST);
    }
    void TearDown() override { glDisable(GL_DEPTH_TEST); }
};

#endif
