// landscapeKeys: what the keys that change the landscape do to a cFractal
// (Return, M, the parameter keys, R and Shift+R), apart from what the viewer
// then says, so that the same change runs in the frame or beside it; and
// which of them is long work, made beside the view.
#ifndef LANDSCAPEKEYS_H
#define LANDSCAPEKEYS_H

#include <SDL.h>

#include <string>

#include "fractal4.h"
#include "landscapeChange.h"

// One press of a key, or for Return several presses waiting behind each other.
struct keyPress {
    SDLKey sym = SDLK_UNKNOWN;
    bool shift = false;
    int presses = 1;   // Returns taken together: one landscape, the last one
};

// From this depth on a change of the landscape runs beside the view; with
// erosion passes (growing them or taking one away), from erosionDepth on.
const int longWorkDepth = 9;
const int longErosionDepth = 7;

// Return, M, + - = (keypad + -), [ ], < > , ., R (with or without Shift).
bool changesLandscape(SDLKey sym);
// Keys that must act after the landscape changes asked for before them:
// those above, and those that print, export or prepare the drawing again
// (E, V, F1, F2, F3). The others (the view, lights, window, F12, Escape)
// act at once, whatever runs.
bool waitsForLandscape(SDLKey sym);
// True when the first landscape is long work: of longWorkDepth or more, or
// eroded at longErosionDepth or more.
bool isLongStart(int depth, int passes);
// True when the key, pressed on fractal as it is, changes a landscape of
// longWorkDepth or more, or erodes one of longErosionDepth or more; a key
// held at a limit changes nothing and is never long.
bool isLongWork(const cFractal& fractal, const keyPress& key);
// True when the key's change, pressed on fractal as it is, runs erosion
// passes: R and Shift+R, and any change of a landscape that has passes.
bool runsErosion(const cFractal& fractal, const keyPress& key);
// What the key does to fractal; for Return and M, made(depth).
landscapeChange applyLandscapeKey(cFractal& fractal, const keyPress& key);
// What runs while the key's change is made beside the view, e.g.
// "Growing depth 10", "Eroding pass 3", "Reshaping depth 9".
std::string longWorkText(const cFractal& fractal, const keyPress& key);
// The start-up's landscape: "Growing depth 10" and its passes, or for a
// loaded file's heights "Eroding 5 passes".
std::string firstLandscapeText(int depth, int passes, bool loaded);
// While a large --heightmap file is read beside the view: "Reading heightmap".
std::string readingFileText();

#endif
