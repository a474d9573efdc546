// exitWatch: how the viewer ends besides Escape: on SIGINT or SIGTERM, cleanly,
// and on losing its X display, at once.
#ifndef EXITWATCH_H
#define EXITWATCH_H

#include <functional>

// Catches SIGINT and SIGTERM in place of SDL, which turns them into a quit
// event that cannot be told apart from the ignored close button. A signal
// found ignored at start (a background job, nohup) stays ignored. Call after
// SDL_Init, which installs SDL's own handlers.
void watchExitSignals();

// The signal caught since watchExitSignals, or 0.
int pendingExitSignal();

// Shuts SDL down (the input grab released, the window closed), then ends the
// process by the same signal with its default action, so the parent sees
// what a shell expects: killed by that signal (status 128 + signal in a shell).
[[noreturn]] void endBySignal(int number);

// Has a lost connection to the X display end the process with status 1 and one
// line on standard error naming the display, once `finishWork` (which must not
// use the display) has run: files being written are finished, not left half
// made. Xlib's default handler would call exit(), whose SDL_Quit handler then
// waits forever on the dead connection.
void watchDisplayLoss(std::function<void()> finishWork);

// Has a write to the X connection `socket` after the server has gone end the
// viewer through watchDisplayLoss's path (status 1), not by SIGPIPE, whichever
// of a read or a write first meets the loss. A broken pipe elsewhere keeps
// SIGPIPE's default action.
void watchDisplaySocket(int socket);

#endif
