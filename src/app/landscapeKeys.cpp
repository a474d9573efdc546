// landscapeKeys: the landscape keys' changes, and which of them are long.
#include "landscapeKeys.h"

#include <algorithm>
#include <sstream>

#include "erosion.h"

namespace {
// The depth the key leaves the landscape at; the same when a limit holds it.
int depthAfter(const cFractal& fractal, SDLKey sym)
{
    const int depth = fractal.depth();
    switch (sym) {
    case SDLK_EQUALS:
    case SDLK_PLUS:
    case SDLK_KP_PLUS:  return std::min(depth + 1, int(heightField::maxDepth));
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return std::max(depth - 1, int(heightField::minDepth));
    default:            return depth;
    }
}

// -1 for the listed lowering keys and 1 for every other key, even one that has no step, so callers
// pick out the key first.
int stepOf(SDLKey sym)
{
    switch (sym) {
    case SDLK_LEFTBRACKET:
    case SDLK_COMMA:
    case SDLK_LESS:
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return -1;
    default:            return 1;
    }
}

// False when a limit (or a file's landscape, for decay) holds the key.
bool changesSomething(const cFractal& fractal, const keyPress& key)
{
    const int passes = fractal.land().erosionPasses;
    switch (key.sym) {
    case SDLK_r:
        if (!fractal.land().erodible())
            return false;   // says so at once
        // Shift+R needs a pass to take away; R needs room below maxPasses.
        return key.shift ? passes > 0 : passes < erosion::maxPasses;
    case SDLK_LEFTBRACKET:
    case SDLK_RIGHTBRACKET:
        // The step is computed without being applied: at a limit the stepped value equals the
        // present one, so the key changes nothing.
        return fractal.loadedFrom().empty() &&
               heightField::steppedDecay(fractal.decay, stepOf(key.sym)) != fractal.decay;
    case SDLK_COMMA:
    case SDLK_LESS:
    case SDLK_PERIOD:
    case SDLK_GREATER:
        return heightField::steppedDisplacement(fractal.displacement, stepOf(key.sym)) !=
               fractal.displacement;
    case SDLK_RETURN:
    case SDLK_m:
        return true;
    default:
        // Meant for the depth keys; depthAfter returns the present depth for any other key, which
        // gives false.
        return depthAfter(fractal, key.sym) != fractal.depth();
    }
}
}

bool changesLandscape(SDLKey sym)
{
    switch (sym) {
    case SDLK_RETURN: case SDLK_m: case SDLK_r:
    case SDLK_EQUALS: case SDLK_PLUS: case SDLK_KP_PLUS: case SDLK_MINUS: case SDLK_KP_MINUS:
    case SDLK_LEFTBRACKET: case SDLK_RIGHTBRACKET:
    case SDLK_COMMA: case SDLK_LESS: case SDLK_PERIOD: case SDLK_GREATER:
        return true;
    default:
        return false;
    }
}

bool waitsForLandscape(SDLKey sym)
{
    switch (sym) {
    case SDLK_e: case SDLK_v: case SDLK_F1: case SDLK_F2: case SDLK_F3:
        return true;
    default:
        return changesLandscape(sym);
    }
}

bool isLongWork(const cFractal& fractal, const keyPress& key)
{
    if (!changesLandscape(key.sym) || !changesSomething(fractal, key))
        return false;
    // The larger of the depths before and after the key: a minus from 9 to 8 is judged as depth 9
    // and so is long.
    const int depth = std::max(fractal.depth(), depthAfter(fractal, key.sym));
    // isLongStart only asks whether there are passes, so 1 stands for any number of them.
    return isLongStart(depth, runsErosion(fractal, key) ? 1 : 0);
}

bool runsErosion(const cFractal& fractal, const keyPress& key)
{
    // R counts even at 0 passes, because pressing it adds the first one.
    return key.sym == SDLK_r || fractal.land().erosionPasses > 0;
}

bool isLongStart(int depth, int passes)
{
    // Depths 7 and 8 are long only with passes; from 9 on the passes make no difference.
    return depth >= longWorkDepth || (passes > 0 && depth >= longErosionDepth);
}

landscapeChange applyLandscapeKey(cFractal& fractal, const keyPress& key)
{
    const int step = stepOf(key.sym);
    switch (key.sym) {
    case SDLK_RETURN:
        fractal.generateTerrain(key.presses);
        break;
    case SDLK_m:
        fractal.switchGenerator();
        break;
    case SDLK_r:
        return fractal.changeErosion(key.shift ? -1 : 1);
    case SDLK_LEFTBRACKET:
    case SDLK_RIGHTBRACKET:
        return fractal.changeDecay(step);
    case SDLK_COMMA:
    case SDLK_LESS:
    case SDLK_PERIOD:
    case SDLK_GREATER:
        return fractal.changeDisplacement(step);
    // Every key not named above ends here, and stepOf gives 1 for an unknown one, so pass only
    // keys that changesLandscape accepts.
    default:
        return fractal.changeDepth(step);
    }
    // Only Return and M get here; the other keys return the result of their own change.
    return landscapeChange::made(landscapeChange::depth);
}

std::string longWorkText(const cFractal& fractal, const keyPress& key)
{
    std::ostringstream text;
    const int passes = fractal.land().erosionPasses;
    switch (key.sym) {
    case SDLK_r:
        // The text is made from the landscape before the change: at 3 passes Shift+R takes pass 3
        // away, while R erodes pass 4.
        if (key.shift)
            text << "Taking erosion pass " << passes << " away";
        else
            text << "Eroding pass " << passes + 1;
        break;
    case SDLK_LEFTBRACKET: case SDLK_RIGHTBRACKET:
    case SDLK_COMMA: case SDLK_LESS: case SDLK_PERIOD: case SDLK_GREATER:
        text << "Reshaping depth " << fractal.depth();
        break;
    // Return and M come here too, and depthAfter gives them the present depth, as they keep it.
    default:
        text << "Growing depth " << depthAfter(fractal, key.sym);
        break;
    }
    return text.str();
}

std::string firstLandscapeText(int depth, int passes, bool loaded)
{
    std::ostringstream text;
    if (loaded)
        text << "Eroding " << passes << " passes";
    else
        text << "Growing depth " << depth;
    // A loaded file's passes are already named above; a grown landscape's follow its depth, as in
    // "Growing depth 10, 5 erosion passes".
    if (!loaded && passes > 0)
        text << ", " << passes << " erosion passes";
    return text.str();
}

std::string readingFileText() { return "Reading heightmap"; }
