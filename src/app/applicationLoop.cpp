// application: the endless and finite loops, their pacing, and one pass's events.
#include "application.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "exitWatch.h"
#include "inputBacklog.h"

namespace {
// The frame rate while things move when the driver offers no swap control.
const int defaultFramesPerSecond = 60;

// An idle viewer sleeps on its X connection, which wakes it at the first
// input; this bounds the sleep all the same, for a signal or a wake-up that
// did not come through the connection.
const int idleWaitMillis = 100;
// Without a connection to sleep on it looks for input this often: short enough
// that the first key acts within a frame, long enough to cost little.
const int idlePollMillis = 10;

// Every key that acts for as long as it is held (steerPawn, steerLights).
const SDLKey heldKeys[] = {
    SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_z, SDLK_x,
    SDLK_SPACE, SDLK_c, SDLK_a, SDLK_d, SDLK_w, SDLK_s, SDLK_f, SDLK_h, SDLK_t, SDLK_g,
    SDLK_j, SDLK_l, SDLK_i, SDLK_k,
};

// The X connection's file descriptor, readable when input comes; -1 without one.
int displayConnection()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}
}

// Draws only while something moves, at most one frame per frame period; a
// still picture waits for input. The wait is not counted as elapsed time, so
// the pawn does not jump when it ends.
void application::runEndless()
{
    chooseFramePeriod();
    for (;;) {
        frameStarted = paceClock::now();
        runPass();
        if (somethingMoves()) {
            waitForFramePeriod();
        } else {
            waitForInput();
            previousTick = SDL_GetTicks();
        }
    }
}

// Swap control paces the frames at the display's rate; finite runs draw
// uncapped as ever, and --max-fps asks for its own cap instead.
void application::askForSwapControl()
{
    if (!settings.finite() && settings.maxFps < 0)
        SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
}

void application::chooseFramePeriod()
{
    int rate = settings.maxFps;
    if (rate < 0) {
        int swapControl = 0;
        bool paced = SDL_GL_GetAttribute(SDL_GL_SWAP_CONTROL, &swapControl) == 0 && swapControl > 0;
        rate = paced ? 0 : defaultFramesPerSecond;
    }
    framePeriod = rate > 0 ? std::chrono::duration_cast<paceClock::duration>(
                                 std::chrono::duration<double>(1.0 / rate))
                           : paceClock::duration::zero();
}

bool application::somethingMoves() const
{
    // A pair of files being written has its line printed by a pass once done.
    if (inputTaken || fractal.drawing.renderer.piecesCompiled() > 0 || !exports.quiet())
        return true;
    for (SDLKey key : heldKeys)
        if (held(key))
            return true;
    return false;
}

// Sleeps until input arrives or a signal asks to end.
void application::waitForInput()
{
    int connection = displayConnection();
    while (!inputArrived(true) && !pendingExitSignal()) {
        if (connection < 0) {
            SDL_Delay(idlePollMillis);
            continue;
        }
        pollfd readable = {connection, POLLIN, 0};
        poll(&readable, 1, idleWaitMillis);
    }
}

// Sleeps out the rest of this frame's period; a key (any queued event) ends
// the wait at once, mouse motion does not: a fast mouse must not undo the cap.
void application::waitForFramePeriod()
{
    paceClock::time_point due = frameStarted + framePeriod;
    while (paceClock::now() < due && !inputArrived(false) && !pendingExitSignal())
        std::this_thread::sleep_for(std::min<paceClock::duration>(due - paceClock::now(),
                                                                  std::chrono::milliseconds(1)));
}

// Motion is summed apart from the other events, so it is asked for apart.
bool application::inputArrived(bool motionCounts) const
{
    SDL_PumpEvents();
    SDL_Event event;
    if (inputBacklog::waiting() || SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0)
        return true;
    return motionCounts && mouseGrabbed && inputBacklog::moved();
}

// The requested passes, the screenshot taken in the last one, then the same
// exit as Escape; a screenshot that could not be written makes it status 1.
void application::runFinite()
{
    int passes = settings.passes();
    for (int pass = 1; pass <= passes; pass++) {
        if (pass == passes && !settings.screenshot.empty())
            requestScreenshot(settings.screenshot);
        runPass();
    }
    if (!captureError.empty()) {
        std::fprintf(stderr, "fractal-terrain: %s\n", captureError.c_str());
        quit(1);
    }
    quit(0);
}

void application::runPass()
{
    if (int number = pendingExitSignal()) {
        exports.finish();
        reportExports();
        endBySignal(number);
    }
    reportExports();
    paceClock::time_point started = paceClock::now();
    takeEvents();
    Uint32 now = SDL_GetTicks();
    int elapsed = elapsedMillis(previousTick, now);
    previousTick = now;
    updateWorld(elapsed);
    renderScene();
    using seconds = std::chrono::duration<double>;
    meter.frameDrawn(seconds(started.time_since_epoch()).count(),
                     seconds(paceClock::now().time_since_epoch()).count());
}

// All of them, not one per pass: a mouse sending more events than there are
// frames would otherwise build a backlog that delays key presses. Those the
// filter kept come first, then any SDL queued itself (none once the filter is
// installed). Taken from one pump, so a pass always ends.
void application::takeEvents()
{
    SDL_PumpEvents();
    SDL_Event event;
    inputTaken = mouseGrabbed && inputBacklog::moved();
    while (inputBacklog::next(event) || SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        handleEvent(event);
        inputTaken = true;
    }
    inputBacklog::motion moved = inputBacklog::takeMotion();
    if (mouseGrabbed) {
        player.mouseDX += float(moved.x);
        player.mouseDY += float(moved.y);
    }
}

int application::elapsedMillis(Uint32 previous, Uint32 current)
{
    return int(Uint32(current - previous));
}

// Only key presses and mouse motion matter; the close button (SDL_QUIT) is
// ignored on purpose. SIGINT and SIGTERM no longer arrive here: exitWatch takes them.
void application::handleEvent(SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        processKeys(&event.key);
        break;
    case SDL_MOUSEMOTION:
        processMotion(&event.motion);
        break;
    default:
        break;
    }
}
