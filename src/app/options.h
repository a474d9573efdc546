// options: what the command line chose: the landscape, the run, the window.
#ifndef OPTIONS_H
#define OPTIONS_H

#include <array>
#include <optional>
#include <string>

#include "heightField.h"
#include "heightmapFile.h"
#include "exportRun.h"
#include "landscapeFiles.h"
#include "terrainLod.h"

struct options {
    bool help = false;
    bool version = false;
    bool seeded = false;          // false: the generator is seeded from the time
    unsigned int seed = 0;
    int frames = 0;               // passes of the loop before ending; 0 runs until Escape
    std::string screenshot;       // PNG written after the last pass; empty for none
    double mouseSensitivity = 1;  // factor on the mouse look's angle per pixel
    int depth = heightField::defaultDepth;   // 2^depth + 1 terrain points per side
    bool depthGiven = false;      // --depth was given: a raster is resampled to it
    float decay = heightField::defaultDecay;
    float displacement = heightField::defaultDisplacement;
    heightField::generatorKind generator = heightField::midpoint;   // --generator
    std::array<double, 2> at = {0, 0};   // --at: the endless world's square centred here
    int erosion = 0;              // droplet erosion passes on every landscape
    bool relief = false;          // --look relief: the relief look from the start
    std::string exportHeightmap;  // .png, .tif, .r16 or .raw written without a window; empty for none
    std::string exportMesh;       // .obj written without a window; empty for none
    bool quiet = false;           // --quiet: no progress bar in a run with no window
    std::string heightmap;        // heightmap PNG or elevation raster shown (or exported) instead of a generated landscape
    std::optional<heightRange> heights;   // --height-range, for the heightmap
    std::optional<rasterWindow> window;   // --window, for a raster read through GDAL
    float verticalExaggeration = 1;       // --vertical-exaggeration, for such a raster
    int maxFps = -1;              // frames per second while things move; 0: no cap,
                                  // -1: the display's rate, else 60
    // --frame-budget: milliseconds a frame may take while the view moves;
    // 0: off, negative when not given (the pacing's frame interval, and off
    // in a finite run).
    double frameBudget = -1;
    float pixelError = terrainLod::defaultPixelError;   // the bound at rest, --pixel-error
    std::string frameLog;         // --frame-log: a line per frame drawn written there; empty for none
    std::string viewLog;          // --view-log: what each endless world's frame drew; empty for none
    int width = 400;              // the window's size in pixels, --size
    int height = 400;

    // True when the files are written and the program ends without a window.
    bool exporting() const { return !exportHeightmap.empty() || !exportMesh.empty(); }

    // The landscape these options describe, and the files an export writes.
    landscapeRecipe recipe() const;
    exportTargets targets() const { return {exportHeightmap, exportMesh}; }

    // True when the program ends by itself rather than on Escape.
    bool finite() const { return frames > 0 || !screenshot.empty(); }
    // Passes to run when finite(): a screenshot alone takes the first frame.
    int passes() const { return frames > 0 ? frames : 1; }
};

#endif
