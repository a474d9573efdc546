// Every input event from the moment it arrives until a pass takes it, kept
// outside SDL's own queue. SDL 1.2's queue holds 128 events and drops whatever
// comes once it is full, key presses included, so a pass that takes long (a
// new large landscape, an erosion pass, a loaded machine) would lose keys
// pressed meanwhile. Mouse motion is summed as it arrives instead of kept.
#ifndef INPUTBACKLOG_H
#define INPUTBACKLOG_H

#include <SDL.h>

#include <cstddef>

class inputBacklog {
public:
    struct motion {
        double x = 0, y = 0;
    };

    // The SDL event filter (SDL_SetEventFilter): keeps the event, or adds
    // motion to the sum, and returns 0 so that SDL queues nothing. SDL runs it
    // on the thread that pumps events, the main thread, as every other call here.
    static int SDLCALL filter(const SDL_Event* event);
    // Moves the oldest kept event into `event`; false when none is kept.
    static bool next(SDL_Event& event);
    // True while an event other than motion is kept.
    static bool waiting();
    // The motion summed since the last take, which starts a new sum.
    static motion takeMotion();
    // True when some motion has been summed since the last take.
    static bool moved();
    // Forgets every kept event and the motion.
    static void clear();

    // Beyond this many kept events the newest are dropped, as SDL does, so
    // that endless input to a stalled viewer cannot take memory without bound.
    static constexpr std::size_t limit = 1 << 16;
};

#endif
