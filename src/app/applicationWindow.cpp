// application: opening the window, full screen and grab on their keys, and
// the start-up's queue of events.
#include "application.h"

#include "exitWatch.h"
#include "inputBacklog.h"

void application::openWindow()
{
    window.startVideo();
    watchExitSignals();
    // E's pairs are written on a helper thread that needs no display; a
    // landscape being made is abandoned, the endless world's builders stopped.
    watchDisplayLoss([this] {
        work.abandon();
        endless.reset();
        finishExports();
    });
    // Swap control paces the frames at the display's rate; finite runs draw
    // uncapped as ever, and --max-fps asks for its own cap instead.
    window.open(settings.width, settings.height, !settings.finite() && settings.maxFps < 0);
    watchDisplaySocket(window.connection());
}

// F11: the GL context lives on; only the picture's size follows the window.
void application::toggleFullScreen()
{
    if (!window.toggleFullScreen())
        return;
    reshape(window.width(), window.height());
    window.applyGrab();
}

// F9: mouse look pauses while the pointer is the desktop's; motion made
// meanwhile is not looked with later.
void application::toggleGrab()
{
    window.toggleGrab();
    inputBacklog::takeMotion();
}

// Discards everything queued during start-up, the warp's motion included.
void application::drainEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    inputBacklog::clear();
}
