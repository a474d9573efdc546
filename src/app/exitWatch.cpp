// exitWatch: ends the viewer on SIGINT, SIGTERM or a lost X display.
#include "exitWatch.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace {
// A signal may be handled on any thread, the helpers that grow and write
// landscapes included: only a lock-free atomic is both safe in a handler and
// seen by the main thread.
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal flag must be lock-free");

// Only notes the signal; the main loop ends the program between two passes.
extern "C" void noteSignal(int number)
{
    int none = 0;
    if (!caughtSignal.compare_exchange_strong(none, number)) {
        // A second signal while the first is handled: end now, as the default would.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
}

// What is left to do once the display is gone (watchDisplayLoss).
std::function<void()> workToFinish;

// The X connection's socket (watchDisplaySocket), or -1.
std::atomic<int> displaySocket{-1};

// A write to an X server that has gone raises SIGPIPE, whose default action
// would end the viewer by that signal before Xlib sees the loss. Such a write
// is let fail instead, so displayLost ends the viewer as any loss does; any
// other broken pipe (standard output's reader gone) ends it as it always did.
extern "C" void notePipe(int number)
{
    const int socket = displaySocket.load();
    pollfd state = {socket, POLLOUT, 0};
    if (socket >= 0 && poll(&state, 1, 0) == 1 && (state.revents & (POLLERR | POLLHUP)) != 0)
        return;
    std::signal(number, SIG_DFL);
    std::raise(number);   // delivered as the handler returns, by the default action
}

// Must not return: Xlib ends the process itself if it does.
extern "C" int displayLost(Display* display)
{
    if (workToFinish)
        workToFinish();
    std::fflush(stdout);
    std::fprintf(stderr, "fractal-terrain: lost the connection to the X display %s\n",
                 DisplayString(display));
    std::_Exit(1);   // no exit handlers: SDL_Quit would talk to the dead server
}
}

void watchExitSignals()
{
    for (int number : {SIGINT, SIGTERM}) {
        struct sigaction current = {};
        sigaction(number, nullptr, &current);
        if (current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;   // X and GL calls go on undisturbed
        sigaction(number, &action, nullptr);
    }
}

int pendingExitSignal() { return caughtSignal.load(); }

void endBySignal(int number)
{
    std::fflush(stdout);
    SDL_Quit();
    std::signal(number, SIG_DFL);
    std::raise(number);
    std::_Exit(128 + number);   // only if the signal's default action did not end us
}

void watchDisplayLoss(std::function<void()> finishWork)
{
    workToFinish = std::move(finishWork);
    XSetIOErrorHandler(displayLost);
}

void watchDisplaySocket(int socket)
{
    displaySocket.store(socket);
    struct sigaction current = {};
    sigaction(SIGPIPE, nullptr, &current);
    if (current.sa_handler == SIG_IGN)
        return;   // ignored by whoever started us: every failed write reaches its caller already
    struct sigaction action = {};
    action.sa_handler = notePipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}
