// The application started in the 400 x 400 test window (open it first), with
// the lines that start-up prints kept off the test's output: as the viewer
// starts it, or with the landscape of seed 2024 at depth 4 grown afterwards;
// and a fixture that starts one for each test.
#ifndef TESTS_TESTAPPLICATION_H
#define TESTS_TESTAPPLICATION_H

#include "application.h"
#include "glContext.h"
#include "grownLandscape.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

// The viewer's own start-up: its landscape is seeded from the clock.
inline std::unique_ptr<application> startedApplication()
{
    auto app = std::make_unique<application>();
    glClearColor(0, 0, 0, 0);
    app->reshape(400, 400);
    testing::internal::CaptureStdout();
    app->myInit();
    testing::internal::GetCapturedStdout();
    return app;
}

// Growing the fixed landscape leaves the triangle mode, as initFractal does.
inline void growFixedLandscape(application& app)
{
    testing::internal::CaptureStdout();
    app.fractal.initFractal(grownRecipe(2024, 4));
    testing::internal::GetCapturedStdout();
}

inline std::unique_ptr<application> startTestApplication()
{
    auto app = startedApplication();
    growFixedLandscape(*app);
    return app;
}

// A new application in the shared test window for each test, as the viewer
// starts it, so no test sees what another left; needs an X display.
class applicationTest : public testing::Test {
protected:
    std::unique_ptr<application> app;

    void SetUp() override
    {
        openTestWindow();
        if (HasFatalFailure())
            return;
        app = startedApplication();
    }

    // A frame as the loop draws it when nothing has moved.
    void frame()
    {
        app->updateWorld(0);
        app->renderScene();
    }
};

#endif
