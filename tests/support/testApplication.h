// The application as start-up leaves it, in the 400 x 400 test window (open
// it first), with the landscape of seed 2024 at depth 4 and the lines that
// start-up prints kept off the test's output.
#ifndef TESTS_TESTAPPLICATION_H
#define TESTS_TESTAPPLICATION_H

#include "application.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

inline std::unique_ptr<application> startTestApplication()
{
    auto app = std::make_unique<application>();
    glClearColor(0, 0, 0, 0);
    app->reshape(400, 400);
    testing::internal::CaptureStdout();
    app->myInit();
    app->fractal.initFractal(2024, 4, 0.5f, 100);
    testing::internal::GetCapturedStdout();
    return app;
}

#endif
