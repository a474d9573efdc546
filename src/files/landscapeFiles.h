// landscapeFiles: a landscape from its recipe (a heightmap loaded before any
// window opens, or one grown from a seed), and the export key's numbered
// heightmap + mesh pairs.
#ifndef LANDSCAPEFILES_H
#define LANDSCAPEFILES_H

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "elevationRaster.h"
#include "heightField.h"
#include "heightmapFile.h"

// What a landscape is made from: a heightmap file, or generation parameters
// and a seed (the time when there is none).
struct landscapeRecipe {
    std::string heightmap;                  // shown instead of a generated landscape when set
    std::optional<heightRange> heights;     // what the heightmap's black and white stand for
    std::optional<unsigned> seed;
    int depth = heightField::defaultDepth;
    bool depthChosen = false;               // depth was asked for: a raster is resampled to it
    float decay = heightField::defaultDecay;
    float displacement = heightField::defaultDisplacement;
    heightField::generatorKind generator = heightField::midpoint;
    std::optional<rasterWindow> window;     // of a raster read through GDAL
    float verticalExaggeration = 1;         // on a raster's true-scale heights
    int erosion = 0;                        // droplet erosion passes after growing or loading
    bool coloured = false;                  // meshes with the relief look's colours (--look relief)
    std::array<double, 2> at = {0, 0};      // an endless world's square is centred here (--at)
};

// A --heightmap file read before any window opens: our own PNG heightmap
// (contents.grid alone), or a raster read through GDAL (all of contents).
struct landscapeFile {
    elevation contents;
    bool throughGdal = false;
};

// Reads the recipe's heightmap, choosing by its name (see isElevationRaster).
// Returns false with error set for a bad file. progress, when set, is told
// how far the reading is, and a stop asked of it ends the reading, failed.
bool loadLandscapeFile(const landscapeRecipe& recipe, landscapeFile& file, std::string& error,
                       stepProgress* progress = nullptr);
// What loadLandscapeFile finds wrong with the file before its pixels (see
// checkHeightmap, checkElevation), cheaply; depth is what its landscape's
// will be. A file that passes may still fail to load.
bool checkLandscapeFile(const landscapeRecipe& recipe, int& depth, std::string& error);

// The one way from a recipe to its landscape, whoever asks (the viewer, an
// export, a test): the heights of file (as loadLandscapeFile read the
// recipe's heightmap) when the recipe names one, else a landscape grown from
// its seed. The C library's generator is seeded with the seed (the time in
// seconds when the recipe has none) either way, so that the landscapes grown
// next follow from it. Returns the seed that grew the heights; none for a file.
std::optional<unsigned> makeLandscape(const landscapeRecipe& recipe, const landscapeFile& file,
                                      heightField& land);

// Writes landscape-NNNN.png and landscape-NNNN.obj in the current folder,
// the first number free for both, never replacing a file. Returns the two
// names, or nothing with error set.
std::vector<std::string> saveNumberedLandscape(const heightField& land,
                                               std::optional<unsigned> seed, std::string& error);
// As saveNumberedLandscape, the mesh coloured in the relief look: also
// landscape-NNNN.mtl and landscape-NNNN-colour.png, which the OBJ names.
// Returns the four names, the heightmap and the mesh first.
std::vector<std::string> saveNumberedColouredLandscape(const heightField& land,
                                                       std::optional<unsigned> seed, std::string& error);

#endif
