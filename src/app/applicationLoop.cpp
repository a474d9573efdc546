// application: the endless and finite loops, their pacing, and one pass's events.
#include "application.h"

#include <GL/gl.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "exitWatch.h"
#include "inputBacklog.h"

namespace {
// An idle viewer sleeps on its X connection, which wakes it at the first
// input; this bounds the sleep all the same, for a signal or a wake-up that
// did not come through the connection.
const int idleWaitMillis = 100;
// Without a connection to sleep on it looks for input this often: short enough
// that the first key acts within a frame, long enough to cost little.
const int idlePollMillis = 10;
// While a landscape is made beside the view, the idle wait looks this often
// whether it is ready, so it is shown within a frame or two.
const int workPollMillis = 10;

// Every key that acts for as long as it is held (steerPawn, steerLights).
const SDLKey heldKeys[] = {
    SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_z, SDLK_x,
    SDLK_SPACE, SDLK_c, SDLK_a, SDLK_d, SDLK_w, SDLK_s, SDLK_f, SDLK_h, SDLK_t, SDLK_g,
    SDLK_j, SDLK_l, SDLK_i, SDLK_k,
};
}

// Draws only while something moves, at most one frame per frame period; a
// still picture waits for input. The wait is not counted as elapsed time, so
// the pawn does not jump when it ends.
void application::runEndless()
{
    chooseFramePeriod();
    chooseFrameBudget(true);
    for (;;) {
        pacer.frameBegins();
        runPassWatchingNormal();
        if (somethingMoves()) {
            // A key (any queued event) ends the wait at once, mouse motion
            // does not: a fast mouse must not undo the cap.
            pacer.waitOutPeriod([this] { return inputArrived(false) || pendingExitSignal() != 0; });
        } else {
            waitForInput();
            pacer.forgetRhythm();
            previousTick = SDL_GetTicks();
        }
    }
}

// The sea takes the normal current when it is drawn, which the frame before
// left: a frame that ends with another normal than it began with shades the
// next frame's sea otherwise, so the picture is not steady yet. The last
// normal a frame sets does not depend on the one it found, so one more frame
// settles it.
void application::runPassWatchingNormal()
{
    GLfloat before[3], after[3];
    glGetFloatv(GL_CURRENT_NORMAL, before);
    runPass();
    glGetFloatv(GL_CURRENT_NORMAL, after);
    normalChanged = !std::equal(before, before + 3, after);
}

// Swap control paces the frames when the driver has it; --max-fps overrides.
void application::chooseFramePeriod()
{
    int swapControl = 0;
    bool paced = SDL_GL_GetAttribute(SDL_GL_SWAP_CONTROL, &swapControl) == 0 && swapControl > 0;
    pacer.choosePeriod(settings.maxFps, paced);
}

// --frame-budget, else the pacing's frame interval in the endless loop (60 a
// second where the display or nothing paces it: SDL does not tell the
// display's rate), else off, so a finite run draws at the resting bound.
void application::chooseFrameBudget(bool endless)
{
    double millis = settings.frameBudget;
    if (millis < 0 && endless)
        millis = pacer.period() > framePacer::clock::duration::zero()
                     ? std::chrono::duration<double, std::milli>(pacer.period()).count()
                     : 1000.0 / framePacer::defaultFramesPerSecond;
    budget = frameBudget(std::max(millis, 0.0), settings.pixelError);
    capCompiles = endless;
    pacedPictures = endless;
}

bool application::somethingMoves() const
{
    // A pair of files being written has its line printed by a pass once done.
    return inputTaken || normalChanged || fractal.drawing.renderer.piecesCompiled() > 0 || !exports.quiet() ||
           workToShow() || heldKeyActs() || (endless && endless->catchingUp());
}

bool application::heldKeyActs() const
{
    for (SDLKey key : heldKeys)
        if (held(key))
            return true;
    return false;
}

// While the view moves (the mouse turned it, or a held key acts) the frame
// budget picks the bound; a key press alone draws at the resting bound, as
// does every frame once the view rests. In the endless loop a moving frame
// compiles only a few pieces (each costs as much as thousands of triangles
// drawn), and a frame at rest none, over the landscape or over an endless
// world's tiles alike: the resting picture is drawn from the pieces' arrays
// once, and the viewer sleeps instead of drawing it again while it compiles
// them. True when the view moves.
bool application::chooseBound()
{
    const bool moving = motionTaken || heldKeyActs();
    fractal.drawing.pixelError = moving ? budget.bound() : budget.restingBound();
    if (capCompiles)
        frameCompiles = moving ? movingCompiles : 0;
    fractal.drawing.renderer.settings.compileLimit = frameCompiles;
    return moving;
}

// Sleeps until input arrives or a signal asks to end.
void application::waitForInput()
{
    int connection = window.connection();
    while (!inputArrived(true) && !pendingExitSignal() && !workToShow()) {
        if (connection < 0) {
            SDL_Delay(idlePollMillis);
            continue;
        }
        pollfd readable = {connection, POLLIN, 0};
        poll(&readable, 1, work.running() ? workPollMillis : idleWaitMillis);
    }
}

// Motion is summed apart from the other events, so it is asked for apart.
bool application::inputArrived(bool motionCounts) const
{
    SDL_PumpEvents();
    SDL_Event event;
    if (inputBacklog::waiting() || SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0)
        return true;
    return motionCounts && window.grabbed() && inputBacklog::moved();
}

// The requested passes, the screenshot taken in the last one, then the same
// exit as Escape; a screenshot that could not be written makes it status 1.
void application::runFinite()
{
    chooseFrameBudget(false);
    int passes = settings.passes();
    for (int pass = 1; pass <= passes; pass++) {
        if (pass == passes && !settings.screenshot.empty())
            requestScreenshot(settings.screenshot);
        runPass();
    }
    if (!screenshots.error().empty()) {
        std::fprintf(stderr, "fractal-terrain: %s\n", screenshots.error().c_str());
        quit(1);
    }
    quit(0);
}

void application::runPass()
{
    if (int number = pendingExitSignal()) {
        finishExports();
        endBySignal(number);
    }
    reportExports();
    framePacer::clock::time_point started = framePacer::clock::now();
    advanceWork();
    takeEvents();
    advanceWork();
    Uint32 now = SDL_GetTicks();
    int elapsed = elapsedMillis(previousTick, now);
    previousTick = now;
    updateWorld(elapsed);
    const bool moving = chooseBound();
    pictureMoves = moving;
    renderScene();
    recordFrame(started, framePacer::clock::now(), moving);
}

// The frame's figures: for the on-screen meter and the frame budget, its
// cost, without the wait for its picture's turn; for the logs, when the
// picture was shown.
void application::recordFrame(framePacer::clock::time_point started, framePacer::clock::time_point finished, bool moving)
{
    using seconds = std::chrono::duration<double>;
    using millis = std::chrono::duration<double, std::milli>;
    const double startedSeconds = seconds(started.time_since_epoch()).count();
    const framePacer::clock::time_point worked = finished - pacer.waited();
    meter.frameDrawn(startedSeconds, seconds(worked.time_since_epoch()).count());
    const std::size_t triangles = endless ? endless->trianglesDrawn() : fractal.drawing.renderer.trianglesDrawn();
    if (moving)
        budget.frameDrawn(millis(worked - started).count(), double(triangles));
    else
        budget.frameRested(millis(worked - started).count());
    frames.frameDrawn({startedSeconds, millis(finished - started).count(), fractal.drawing.pixelError, triangles, moving,
                       endless ? int(endless->tilesLateInView()) : -1});
    logEndlessFrame(startedSeconds);
}

// All of them, not one per pass: a mouse sending more events than there are
// frames would otherwise build a backlog that delays key presses. Those the
// filter kept come first, then any SDL queued itself (none once the filter is
// installed). Taken from one pump, so a pass always ends.
void application::takeEvents()
{
    SDL_PumpEvents();
    SDL_Event event;
    inputTaken = window.grabbed() && inputBacklog::moved();
    while (inputBacklog::next(event) || SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        handleEvent(event);
        // A key let go asks for no frame after this one: the key's motion
        // ends in this frame, drawn at rest if no other key acts.
        inputTaken = inputTaken || event.type != SDL_KEYUP;
    }
    inputBacklog::motion moved = inputBacklog::takeMotion();
    motionTaken = window.grabbed() && (moved.x != 0 || moved.y != 0);
    if (window.grabbed()) {
        player.mouseDX += float(moved.x);
        player.mouseDY += float(moved.y);
    }
}

void application::advanceWork()
{
    landscapeChange change;
    if (work.takeInto(fractal, change)) {
        if (working.sym == SDLK_UNKNOWN) {
            finishReadingBeside();
            announceFirstLandscape();
        }
        else
            reportChange(working, change);
    }
    while (!work.running() && !waiting.empty()) {
        const keyPress key = waiting.front();
        waiting.pop_front();
        actOnKey(key);
    }
    showProgress();
}

bool application::workToShow() const
{
    return work.ready() || (!work.running() && !waiting.empty()) || work.figures() != shownWork;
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
