// viewerWindow: opening the GL window, switching the full screen and the grab.
#include "viewerWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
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

void viewerWindow::startVideo()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        fail("SDL_Init", SDL_GetError());
    std::atexit(SDL_Quit);
}

void viewerWindow::open(int width, int height, bool swapControl)
{
    std::string invisible = invisibleDriverReason();
    if (!invisible.empty())
        fail("SDL_Init", invisible);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (swapControl)
        SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
    chosenWidth = windowWidth = width;
    chosenHeight = windowHeight = height;
    checkFitsScreen();
    if (!SDL_SetVideoMode(windowWidth, windowHeight, 0, SDL_OPENGL | SDL_ANYFORMAT))
        fail("SDL_SetVideoMode", SDL_GetError());
}

// --size is checked against the screen once the display is open: a window
// larger than the screen is a bad value, refused as the parser refuses one.
void viewerWindow::checkFitsScreen()
{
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

// The GL context, and with it every display list and setting, lives on.
bool viewerWindow::toggleFullScreen()
{
    if (screenWidth <= 0)
        return false;   // the screen's size is unknown
    bool full = !fullScreen;
    int width = full ? screenWidth : chosenWidth;
    int height = full ? screenHeight : chosenHeight;
    Uint32 flags = SDL_OPENGL | SDL_ANYFORMAT | (full ? SDL_FULLSCREEN : 0);
    if (!SDL_SetVideoMode(width, height, 0, flags)) {
        std::fprintf(stderr, "fractal-terrain: cannot switch the full screen %s: %s\n", full ? "on" : "off",
                     SDL_GetError());
        return false;
    }
    fullScreen = full;
    windowWidth = width;
    windowHeight = height;
    return true;
}

void viewerWindow::toggleGrab()
{
    mouseGrabbed = !mouseGrabbed;
    applyGrab();
}

void viewerWindow::applyGrab() const
{
    SDL_WM_GrabInput(mouseGrabbed ? SDL_GRAB_ON : SDL_GRAB_OFF);
    SDL_ShowCursor(mouseGrabbed ? SDL_DISABLE : SDL_ENABLE);
}

int viewerWindow::connection() const
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}
