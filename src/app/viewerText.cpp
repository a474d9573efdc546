// viewerText: the caption and the figure lines from the values they show.
#include "viewerText.h"

#include <cctype>
#include <iomanip>
#include <sstream>

namespace {
// A heightmap's caption: its name and summary instead of the generation parameters.
std::string loadedCaption(const captionFacts& facts)
{
    std::ostringstream text;
    text << "fractal-terrain - " << facts.loadedFrom;
    if (!facts.loadedSummary.empty())
        text << ", " << facts.loadedSummary;
    text << ", N " << facts.depth;
    if (facts.erosionPasses > 0)
        text << ", erosion " << facts.erosionPasses;
    return text.str();
}

// A non-empty loadedFrom decides the form: a heightmap's caption leaves out decay, displacement,
// generator, relief look and seed, even when those fields are set.
std::string parameterCaption(const captionFacts& facts)
{
    if (!facts.loadedFrom.empty())
        return loadedCaption(facts);
    std::ostringstream text;
    text << "fractal-terrain - N " << facts.depth << ", decay " << facts.decay << ", displacement "
         << facts.displacement;
    if (facts.generator != heightField::midpoint)
        text << ", generator " << heightField::generatorName(facts.generator);
    if (facts.erosionPasses > 0)
        text << ", erosion " << facts.erosionPasses;
    if (facts.relief)
        text << ", relief look";
    // The flag decides, not the value, so a given seed of 0 is still named.
    if (facts.seeded)
        text << ", seed " << facts.seed;
    return text.str();
}
}

std::string captionText(const captionFacts& facts)
{
    // Returns before any parameter is read, so the caption shows no figures for a landscape that
    // is not there yet.
    if (!facts.landscapeShown)
        return "fractal-terrain - " + facts.working;
    std::string parameters = parameterCaption(facts);
    if (!facts.working.empty())
        parameters += " - " + facts.working;
    return parameters;
}

std::vector<std::string> figureText(const figureFacts& facts)
{
    // One stream for each line, because fixed and setprecision stay in force on a stream once set.
    std::ostringstream rate, count, state, place;
    // The precision changes midway: 59.94 frames per second and 16.683 ms give "FPS 59.9  MS
    // 16.68".
    rate << std::fixed << std::setprecision(1) << "FPS " << facts.framesPerSecond << "  MS "
         << std::setprecision(2) << facts.millisPerFrame;
    count << "TRIANGLES " << facts.triangles;
    // A bound of 2 adds "  BOUND 2.0 PX"; at 0 the line ends after the triangle count.
    if (facts.bound > 0)
        count << std::fixed << std::setprecision(1) << "  BOUND " << facts.bound << " PX";
    // Any mode other than smooth and outline reads as TRIANGLES, so a new pieceKind would need its
    // own case here.
    const char* mode = facts.mode == pieceKind::smooth    ? "SMOOTH"
                       : facts.mode == pieceKind::outline ? "OUTLINES"
                                                          : "TRIANGLES";
    state << "DEPTH " << facts.depth << "  " << mode << "  " << (facts.planView ? "PLAN" : "PLAYER")
          << " VIEW";
    place << std::fixed << std::setprecision(1) << "X " << facts.x << "  Y " << facts.y << "  Z "
          << facts.z;
    std::vector<std::string> lines = {rate.str(), count.str(), state.str(), place.str()};
    if (!facts.working.empty()) {
        // Capitals are made in a copy, as facts is const and the caption shows the same kind of
        // text unchanged.
        std::string working = facts.working;
        // toupper is undefined for negative values other than EOF, which a byte above 127 becomes
        // where char is signed, hence the cast first.
        for (char& c : working)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        lines.push_back(working);
    }
    return lines;
}
