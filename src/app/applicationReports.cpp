// application: the caption, the on-screen figures, screenshots and the lines
// reporting exported files.
#include "application.h"

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "screenshot.h"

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
        if (fractal.land().erosionPasses > 0)
            text << ", erosion " << fractal.land().erosionPasses;
        return text.str();
    }
    text << "fractal-terrain - N " << fractal.depth() << ", decay " << fractal.decay
         << ", displacement " << fractal.displacement;
    if (fractal.land().generator != heightField::midpoint)
        text << ", generator " << heightField::generatorName(fractal.land().generator);
    if (fractal.land().erosionPasses > 0)
        text << ", erosion " << fractal.land().erosionPasses;
    if (fractal.relief)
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

void application::exportLandscape() { exports.save(fractal.land(), fractal.knownSeed(), fractal.relief); }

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
