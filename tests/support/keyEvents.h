// keyEvents: the SDL events of a key going down or up and of a mouse motion,
// built here to hand to the application's handlers or to push onto SDL's queue.
#ifndef KEYEVENTS_H
#define KEYEVENTS_H

#include <SDL.h>

inline SDL_Event keyEvent(SDLKey sym, SDLMod mod = KMOD_NONE, Uint8 type = SDL_KEYDOWN)
{
    SDL_Event event = {};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

inline SDL_Event motionEvent(Sint16 xrel, Sint16 yrel)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    return event;
}

#endif
