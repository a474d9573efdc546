#include "application.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "exitWatch.h"
#include "inputBacklog.h"
#include "landscapeFiles.h"
#include "reliefSky.h"
#include "screenshot.h"

namespace {
// Mouse look, radians per pixel of motion: a motion across the 400-pixel window
// turns the view by about its 45-degree (0.785 rad) field of view.
const double mouseRadiansPerPixel = 0.002;

// The frame rate while things move when the driver offers no swap control.
const int defaultFramesPerSecond = 60;

// An idle viewer sleeps on its X connection, which wakes it at the first
// input; this bounds the sleep all the same, for a signal or a wake-up that
// did not come through the connection.
const int idleWaitMillis = 100;
// Without a connection to sleep on it looks for input this often: short enough
// that the first key acts within a frame, long enough to cost little.
const int idlePollMillis = 10;

// For each light: the keys for +x, -x, +z, -z; the first of each pair wins.
const SDLKey lightKeys[3][4] = {
    {SDLK_a, SDLK_d, SDLK_w, SDLK_s},
    {SDLK_f, SDLK_h, SDLK_t, SDLK_g},
    {SDLK_j, SDLK_l, SDLK_i, SDLK_k},
};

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

// Start-up cannot go on without SDL or a window: say which step failed and why.
void fail(const char* step, const std::string& reason)
{
    std::fprintf(stderr, "fractal-terrain: %s failed: %s\n", step, reason.c_str());
    std::exit(1);
}

// With no display SDL quietly falls back to a video driver that shows nothing;
// a viewer nobody can see is a failure unless that driver was asked for.
// Returns why no window can be seen, or an empty text when one can.
std::string invisibleDriverReason()
{
    char name[32] = "";
    SDL_VideoDriverName(name, sizeof name);
    std::string driver = name;
    bool invisible = driver == "offscreen" || driver == "dummy";
    if (!invisible || std::getenv("SDL_VIDEODRIVER"))
        return "";
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return std::string("cannot open the X display ") + display;
    return "no display found (a desktop session is needed)";
}
}

application::application()
    : keys(nullptr), lighting(true), usePlanCam(false), mouseSensitivity(1), previousTick(0),
      captureWanted(false), numberedWanted(0)
{
}

void application::main() { main(options()); }

void application::main(const options& chosen)
{
    start(chosen);
    if (chosen.finite())
        runFinite();
    runEndless();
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

void application::start(const options& chosen)
{
    settings = chosen;
    mouseSensitivity = chosen.mouseSensitivity;
    if (!settings.heightmap.empty())
        loadTerrainFile();
    openWindow();
    glClearColor(0, 0, 0, 0);
    reshape(windowWidth, windowHeight);
    myInit();
    SDL_WM_SetCaption(caption().c_str(), nullptr);
    SDL_WarpMouse(Uint16(windowWidth / 2), Uint16(windowHeight / 2));
    SDL_SetEventFilter(inputBacklog::filter);
    drainEvents();
    previousTick = SDL_GetTicks();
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

// Files being written are finished first: ending never leaves a pair half made.
void application::quit(int status)
{
    exports.finish();
    reportExports();
    std::exit(status);
}

// A bad heightmap is a bad input: one line and status 2, before any window.
void application::loadTerrainFile()
{
    std::string error;
    if (!loadLandscapeFile(settings.recipe(), terrainFile, error)) {
        std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
        std::exit(2);
    }
    if (!terrainFile.contents.note.empty())
        std::fprintf(stderr, "fractal-terrain: %s\n", terrainFile.contents.note.c_str());
}

void application::openWindow()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        fail("SDL_Init", SDL_GetError());
    std::atexit(SDL_Quit);
    watchExitSignals();
    // E's pairs are written on a helper thread that needs no display.
    watchDisplayLoss([this] {
        exports.finish();
        reportExports();
    });
    std::string invisible = invisibleDriverReason();
    if (!invisible.empty())
        fail("SDL_Init", invisible);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    askForSwapControl();
    checkFitsScreen();
    if (!SDL_SetVideoMode(windowWidth, windowHeight, 0, SDL_OPENGL | SDL_ANYFORMAT))
        fail("SDL_SetVideoMode", SDL_GetError());
}

// --size is checked against the screen once the display is open: a window
// larger than the screen is a bad value, refused as the parser refuses one.
void application::checkFitsScreen()
{
    windowWidth = settings.width;
    windowHeight = settings.height;
    const SDL_VideoInfo* screen = SDL_GetVideoInfo();
    if (!screen || screen->current_w <= 0 || screen->current_h <= 0)
        return;
    screenWidth = screen->current_w;
    screenHeight = screen->current_h;
    if (windowWidth <= screenWidth && windowHeight <= screenHeight)
        return;
    std::fprintf(stderr, "fractal-terrain: bad value '%dx%d' for --size: larger than the screen (%dx%d)\n",
                 windowWidth, windowHeight, screenWidth, screenHeight);
    std::exit(2);
}

// F11: the whole screen at its own size, and back to the window. The GL
// context, and with it every display list and setting, lives on.
void application::toggleFullScreen()
{
    if (screenWidth <= 0)
        return;   // the screen's size is unknown
    bool full = !fullScreen;
    int width = full ? screenWidth : settings.width;
    int height = full ? screenHeight : settings.height;
    Uint32 flags = SDL_OPENGL | SDL_ANYFORMAT | (full ? SDL_FULLSCREEN : 0);
    if (!SDL_SetVideoMode(width, height, 0, flags)) {
        std::fprintf(stderr, "fractal-terrain: cannot switch the full screen %s: %s\n", full ? "on" : "off",
                     SDL_GetError());
        return;
    }
    fullScreen = full;
    windowWidth = width;
    windowHeight = height;
    reshape(width, height);
    applyGrab();
}

// F9: the pointer back to the desktop, mouse look paused; again, grabbed as at start.
void application::toggleGrab()
{
    mouseGrabbed = !mouseGrabbed;
    applyGrab();
    inputBacklog::takeMotion();
}

void application::applyGrab()
{
    SDL_WM_GrabInput(mouseGrabbed ? SDL_GRAB_ON : SDL_GRAB_OFF);
    SDL_ShowCursor(mouseGrabbed ? SDL_DISABLE : SDL_ENABLE);
}

// Discards everything queued during start-up, the warp's motion included.
void application::drainEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    inputBacklog::clear();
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

// ---- scene set-up ----

void application::myInit()
{
    usePlanCam = false;
    lighting = true;
    keys = SDL_GetKeyState(nullptr);

    lights[0] = light(GL_LIGHT0, vertexVector(-100, 10, -100, 1), vertexVector(0, 0, 0, 0),
                      vertexVector(1, 0, 0, 0), true);
    lights[1] = light(GL_LIGHT1, vertexVector(100, 50, -100, 1), vertexVector(0, 0, 0, 0),
                      vertexVector(0, 1, 0, 0), true);
    lights[2] = light(GL_LIGHT2, vertexVector(-100, 10, 100, 1), vertexVector(0, 0, 0, 0),
                      vertexVector(0, 0, 1, 0), true);

    grid.resize(100);
    initCameras();
    cube.initCube();
    ground.initGround();
    triangle.initTriangle();
    unsigned int seed = settings.seeded ? settings.seed : unsigned(std::time(nullptr));
    fractal.generator = settings.generator;
    fractal.erosionPasses = settings.erosion;
    if (settings.heightmap.empty()) {
        fractal.initFractal(seed, settings.depth, settings.decay, settings.displacement);
    } else if (terrainFile.throughGdal) {
        const elevation& raster = terrainFile.contents;
        fractal.initFractal(seed, raster.grid, settings.heightmap, elevationSummary(raster),
                            raster.filledPoints, settings.decay, settings.displacement);
    } else {
        fractal.initFractal(seed, terrainFile.contents.grid, settings.heightmap, settings.decay,
                            settings.displacement);
    }
    terrainFile = landscapeFile();   // the landscape holds the heights now
    grid.visible = false;
    fractal.wireframe = false;
    fractal.bezierMode = true;
    player.teleport(vertexVector(-80, 100, -80, 0), -0.785f, -0.785f);
    if (settings.relief)
        setLook(true);

    SDL_WM_GrabInput(SDL_GRAB_ON);
    SDL_ShowCursor(SDL_DISABLE);

    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHT2);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_MAP2_VERTEX_3);

    instructions();
}

// The plan camera looks straight down on the origin, +z at the top of the picture.
void application::initCameras()
{
    planCam.eye.set(0, 250, 0);
    planCam.target.set(0, 0, 0);
    planCam.up.set(0, 0, 1);
}

void application::instructions()
{
    std::cout << "arrow keys move camera\n"
              << "mouse looks around\n"
              << "L-alt modifies strafe/turn\n"
              << "R-alt toggles strafe\n"
              << "z/x strafe left/right\n"
              << "space/c float up/down\n"
              << "PageUp/Down look up/down\n\n"
              << "asdw, fght and jkli move lights\n"
              << "1,2,3 toggle lights\n"
              << "F5 Toggle lighting\n"
              << "F1 Toggle wireframe\n"
              << "tab toggle plancam/playercam\n"
              << std::flush;   // seen at once even when standard output is a pipe
}

// ---- frame rendering ----

void application::reshape(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, double(width) / height, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
}

void application::renderScene()
{
    if (fractal.relief())
        reliefSky::clear();
    else
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    renderCamera();
    lightScene();
    renderWorld();
    drawFigures();
    if (captureWanted || numberedWanted > 0)
        captureFrame();
    SDL_GL_SwapBuffers();
}

void application::drawFigures()
{
    if (showFigures)
        figures.render(figureLines(), windowWidth, windowHeight);
}

std::vector<std::string> application::figureLines() const
{
    std::ostringstream rate, count, state, place;
    rate << std::fixed << std::setprecision(1) << "FPS " << meter.framesPerSecond() << "  MS "
         << std::setprecision(2) << meter.millisPerFrame();
    count << "TRIANGLES " << fractal.drawing.renderer.trianglesDrawn();
    const char* mode = fractal.bezierMode ? "SMOOTH" : fractal.wireframe ? "OUTLINES" : "TRIANGLES";
    state << "DEPTH " << fractal.depth() << "  " << mode << "  " << (usePlanCam ? "PLAN" : "PLAYER")
          << " VIEW";
    place << std::fixed << std::setprecision(1) << "X " << player.position.x << "  Y "
          << player.position.y << "  Z " << player.position.z;
    return {rate.str(), count.str(), state.str(), place.str()};
}

std::string application::caption() const
{
    std::ostringstream text;
    if (!fractal.loadedFrom().empty()) {
        text << "fractal-terrain - " << fractal.loadedFrom();
        if (!fractal.loadedSummary().empty())
            text << ", " << fractal.loadedSummary();
        text << ", N " << fractal.depth();
        if (fractal.erosionPasses > 0)
            text << ", erosion " << fractal.erosionPasses;
        return text.str();
    }
    text << "fractal-terrain - N " << fractal.depth() << ", decay " << fractal.decay
         << ", displacement " << fractal.displacement;
    if (fractal.generator != heightField::midpoint)
        text << ", generator " << heightField::generatorName(fractal.generator);
    if (fractal.erosionPasses > 0)
        text << ", erosion " << fractal.erosionPasses;
    if (fractal.relief())
        text << ", relief look";
    if (settings.seeded)
        text << ", seed " << settings.seed;
    return text.str();
}

void application::requestScreenshot(const std::string& path)
{
    captureWanted = true;
    capturePath = path;
    captureError.clear();
}

void application::requestNumberedScreenshot() { numberedWanted++; }

void application::exportLandscape() { exports.save(fractal, fractal.knownSeed(), fractal.relief()); }

void application::reportExports()
{
    for (const landscapeWriter::outcome& set : exports.finished()) {
        const std::vector<std::string>& saved = set.saved;
        if (saved.empty())
            std::fprintf(stderr, "fractal-terrain: %s\n", set.error.c_str());
        else if (saved.size() == 4)
            std::cout << "Saved " << saved[0] << ", " << saved[1] << ", " << saved[2] << " and "
                      << saved[3] << "\n" << std::flush;
        else
            std::cout << "Saved " << saved[0] << " and " << saved[1] << "\n" << std::flush;
    }
}

// Read from the buffer just drawn, before the swap: the frame is complete there,
// whereas the front buffer of a covered window may not hold it, and with some
// SDL builds drawing goes through a framebuffer object that has no front buffer.
void application::captureFrame()
{
    bool named = captureWanted;
    int numbered = numberedWanted;
    captureWanted = false;
    numberedWanted = 0;
    rgbImage picture;
    std::string error;
    bool read = readPicture(windowWidth, windowHeight, picture, error);
    if (named) {
        if (read)
            savePng(picture, capturePath, error);
        captureError = error;
    }
    for (int n = 0; n < numbered; n++) {
        std::string saved = read ? saveNumberedPng(picture, "terrain", error) : "";
        if (saved.empty())
            std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
        else
            std::cout << "Saved " << saved << "\n" << std::flush;
    }
}

void application::renderCamera()
{
    if (usePlanCam) {
        planCam.render();
        return;
    }
    player.getHead(playerCam.eye, playerCam.target, playerCam.up);
    playerCam.render();
}

void application::lightScene()
{
    for (light& l : lights)
        l.render();
}

void application::renderWorld()
{
    grid.render();
    glColor3f(0, 1, 0);
    if (fractal.relief())
        reliefSky::draw([this] { fractal.render(); });
    else
        fractal.render();
    if (usePlanCam)
        marker.render(player.position, player.facing);
}

void application::setLook(bool relief)
{
    if (relief == fractal.relief())
        return;
    for (int n = 0; n < 3; n++) {
        if (relief) {
            plainLights[n] = lights[n].enabled;
            lights[n].enabled = false;
        } else {
            lights[n].enabled = plainLights[n];
        }
    }
    fractal.setRelief(relief);
}

void application::updateLighting()
{
    if (lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    for (light& l : lights)
        l.position += l.motion;
}

// ---- input ----

void application::processKeys(SDL_KeyboardEvent* event)
{
    switch (event->keysym.sym) {
    case SDLK_TAB:    usePlanCam = !usePlanCam; break;
    case SDLK_RETURN: fractal.generateTerrain(); showParameters(true); break;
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
    case SDLK_m:      fractal.switchGenerator(); showParameters(true); break;
    case SDLK_F3:     setLook(!fractal.relief()); showParameters(true); break;
    case SDLK_r:      showParameters(fractal.changeErosion(event->keysym.mod & KMOD_SHIFT ? -1 : 1)); break;
    // The announced parameter keys, on the keys a user has for + - < >: the main
    // row (unshifted too), the keypad and the extra key of European keyboards.
    case SDLK_EQUALS:
    case SDLK_PLUS:
    case SDLK_KP_PLUS:       showParameters(fractal.changeDepth(1)); break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:      showParameters(fractal.changeDepth(-1)); break;
    case SDLK_LEFTBRACKET:   showParameters(fractal.changeDecay(-1)); break;
    case SDLK_RIGHTBRACKET:  showParameters(fractal.changeDecay(1)); break;
    case SDLK_COMMA:
    case SDLK_LESS:          showParameters(fractal.changeDisplacement(-1)); break;
    case SDLK_PERIOD:
    case SDLK_GREATER:       showParameters(fractal.changeDisplacement(1)); break;
    default:          break;
    }
}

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
    if (!mouseGrabbed)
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
