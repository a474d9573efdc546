// The application as start-up's scene set-up leaves it, with no window and no
// GL context (GL calls made with no current context are ignored by the
// dispatcher), reading a key-state array of the test's own.
#ifndef TESTS_HEADLESSAPPLICATION_H
#define TESTS_HEADLESSAPPLICATION_H

#include "application.h"
#include "keyEvents.h"

#include <gtest/gtest.h>

class headlessApplicationTest : public testing::Test {
protected:
    application app;
    Uint8 states[SDLK_LAST] = {};

    // The real set-up, so the lights, cameras and modes are the viewer's own;
    // the lines it prints are kept off the test's output.
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        app.myInit();
        testing::internal::GetCapturedStdout();
        app.keys = states;
    }

    void press(SDLKey sym, SDLMod mod = KMOD_NONE)
    {
        SDL_Event event = keyEvent(sym, mod);
        app.processKeys(&event.key);
    }
};

#endif
