// application: the keys, the mouse and the per-frame world update they steer.
#include "application.h"

#include <iostream>

#include "landscapeReport.h"

namespace {
// Mouse look, radians per pixel of motion: a motion across the 400-pixel window
// turns the view by about its 45-degree (0.785 rad) field of view.
const double mouseRadiansPerPixel = 0.002;

// For each light: the keys for +x, -x, +z, -z; the first of each pair wins.
const SDLKey lightKeys[3][4] = {
    {SDLK_a, SDLK_d, SDLK_w, SDLK_s},
    {SDLK_f, SDLK_h, SDLK_t, SDLK_g},
    {SDLK_j, SDLK_l, SDLK_i, SDLK_k},
};
}

// A key that must act after the landscape asked for before it waits while
// that is made beside the view; any other acts at once.
void application::processKeys(SDL_KeyboardEvent* event)
{
    keyPress key;
    key.sym = event->keysym.sym;
    key.shift = (event->keysym.mod & KMOD_SHIFT) != 0;
    if ((work.running() || !waiting.empty()) && waitsForLandscape(key.sym))
        waiting.push_back(key);
    else
        actOnKey(key);
}

// The landscape keys (Return, M, R, the announced parameter keys on the keys
// a user has for + - < >: the main row, unshifted too, the keypad and the
// extra key of European keyboards) are landscapeKeys' list.
void application::actOnKey(const keyPress& key)
{
    if (changesLandscape(key.sym)) {
        changeLandscape(key);
        return;
    }
    switch (key.sym) {
    case SDLK_TAB:    usePlanCam = !usePlanCam; break;
    case SDLK_ESCAPE: quit(0);
    case SDLK_1:      lights[0].toggle(); break;
    case SDLK_2:      lights[1].toggle(); break;
    case SDLK_3:      lights[2].toggle(); break;
    case SDLK_F1:     fractal.wireframe = !fractal.wireframe; break;
    case SDLK_F2:     fractal.bezierMode = !fractal.bezierMode; break;
    case SDLK_F4:     showFigures = !showFigures; break;
    case SDLK_F9:     toggleGrab(); break;
    case SDLK_F11:    toggleFullScreen(); break;
    case SDLK_F5:     lighting = !lighting; break;
    case SDLK_F10:    grid.visible = !grid.visible; break;
    case SDLK_RALT:   player.strafeMode = !player.strafeMode; break;
    case SDLK_F12:    requestNumberedScreenshot(); break;   // taken when this pass's frame is drawn
    case SDLK_e:      exportLandscape(); break;
    case SDLK_v:      toggleLevelColours(); break;
    case SDLK_F3:     setLook(!fractal.relief()); showParameters(true); break;
    default:          break;
    }
}

// In this frame, or beside the view when it is long work. Returns waiting
// right behind a Return are taken with it: one landscape, the one they would
// leave one after another (the ones between are skipped, not grown).
void application::changeLandscape(keyPress key)
{
    if (!besideView || !isLongWork(fractal, key)) {
        reportChange(key, applyLandscapeKey(fractal, key));
        return;
    }
    if (key.sym == SDLK_RETURN)
        while (!waiting.empty() && waiting.front().sym == SDLK_RETURN) {
            waiting.pop_front();
            key.presses++;
        }
    working = key;
    const bool onePassMore = key.sym == SDLK_r && !key.shift;
    // The pieces in view are built there too, for the view as it is now.
    const std::optional<lodCamera> camera = fractal.drawing.renderer.lastCamera();
    const float bound = fractal.drawing.pixelError;
    work.start(fractal, [key, camera, bound](cFractal& copy) {
        const landscapeChange change = applyLandscapeKey(copy, key);
        copy.buildInView(camera, bound);
        return change;
    }, longWorkText(fractal, key), onePassMore ? fractal.land().erosionPasses : 0,
       runsErosion(fractal, key) ? landscapeWork::priority::belowTheView : landscapeWork::priority::asTheView);
    showProgress();
}

// Return: the parameter line once per press; M: the generator's line first.
void application::reportChange(const keyPress& key, const landscapeChange& change)
{
    switch (key.sym) {
    case SDLK_RETURN:
        for (int press = 0; press < key.presses; press++)
            printParameters(fractal);
        showParameters(true);
        break;
    case SDLK_m:
        printGenerator(fractal);
        printParameters(fractal);
        showParameters(true);
        break;
    default:
        say(change);
        break;
    }
}

// What a parameter key did, on the console, and in the caption when it changed something.
void application::say(const landscapeChange& change) { showParameters(printChange(change, fractal)); }

// V: each chunk in its level's colour. Switched on, it says what the colours
// mean and, on a landscape too small to be drawn by levels, where they begin.
void application::toggleLevelColours()
{
    fractal.drawing.showLod = !fractal.drawing.showLod;
    if (!fractal.drawing.showLod)
        return;
    std::cout << "Level of detail: red full, yellow 1/2, green 1/4, cyan 1/8, blue 1/16\n";
    if (fractal.depth() < terrainMesh::lodStartDepth)
        std::cout << "Level of detail starts at depth " << terrainMesh::lodStartDepth << " (N is "
                  << fractal.depth() << " now)\n";
    std::cout << std::flush;
}

// The caption follows the parameters whenever a key has changed one.
void application::showParameters(bool changed)
{
    if (changed)
        SDL_WM_SetCaption(caption().c_str(), nullptr);
}

// Added up: a pass looks with all the motion of its events.
void application::processMotion(SDL_MouseMotionEvent* event)
{
    if (!window.grabbed())
        return;
    player.mouseDX += float(event->xrel);
    player.mouseDY += float(event->yrel);
}

// ---- per-frame world update ----

void application::updateWorld(int elapsed)
{
    float moveAmount = float((double(elapsed) * 50) * 0.001);   // 50 world units per second
    steerPawn(elapsed, moveAmount);
    steerLights(moveAmount);
    updateLighting();
    lookWithMouse();
}

void application::steerPawn(int elapsed, float moveAmount)
{
    const float keyTurn = float(0.001 * elapsed);       // 1 radian per second
    vertexVector move(0, 0, 0, 0);

    if (held(SDLK_PAGEUP))
        player.pitchHead(keyTurn);
    else if (held(SDLK_PAGEDOWN))
        player.pitchHead(-keyTurn);

    // Left Alt inverts what the arrows do while held; strafeMode inverts it for good.
    bool strafing = held(SDLK_LALT) != player.strafeMode;
    if (held(SDLK_LEFT)) {
        if (strafing)
            move.x = 1;
        else
            player.turn(-keyTurn);
    } else if (held(SDLK_RIGHT)) {
        if (strafing)
            move.x = -1;
        else
            player.turn(keyTurn);
    }

    if (held(SDLK_z))
        move.x = 1;
    else if (held(SDLK_x))
        move.x = -1;

    if (held(SDLK_UP))
        move.z = 1;
    else if (held(SDLK_DOWN))
        move.z = -1;

    if (held(SDLK_SPACE)) {
        move.y = 1;
        player.ghost(move, moveAmount);
    }
    if (held(SDLK_c)) {
        move.y = -1;
        player.ghost(move, moveAmount);
    }

    if (move.x != 0 && move.z != 0)
        move *= 0.7f;   // a cheap diagonal correction, close to 1/sqrt(2)
    player.walk(move, moveAmount);
}

void application::steerLights(float moveAmount)
{
    for (int n = 0; n < 3; n++) {
        const SDLKey* k = lightKeys[n];
        vertexVector& motion = lights[n].motion;
        motion.x = held(k[0]) ? 1.0f : held(k[1]) ? -1.0f : 0.0f;
        motion.z = held(k[2]) ? 1.0f : held(k[3]) ? -1.0f : 0.0f;
        motion *= moveAmount;
    }
}

// An angle per pixel, not per pixel and millisecond: the motion summed over a
// pass already grows with the pass's length.
void application::lookWithMouse()
{
    const double perPixel = mouseRadiansPerPixel * mouseSensitivity;
    player.turn(float(double(player.mouseDX) * perPixel));
    player.pitchHead(float(double(player.mouseDY) * -perPixel));
    player.mouseDY = 0;
    player.mouseDX = 0;
}
