// landscapeFiles: what the export options, the heightmap option and the export
// key do with files: a landscape written without a window, a heightmap loaded
// before one opens, and numbered heightmap + mesh pairs.
#ifndef LANDSCAPEFILES_H
#define LANDSCAPEFILES_H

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
};

// A --heightmap file read before any window opens: our own PNG heightmap
// (contents.grid alone), or a raster read through GDAL (all of contents).
struct landscapeFile {
    elevation contents;
    bool throughGdal = false;
};

// Reads the recipe's heightmap, choosing by its name (see isElevationRaster).
// Returns false with error set for a bad file.
bool loadLandscapeFile(const landscapeRecipe& recipe, landscapeFile& file, std::string& error);

// The files an export run writes; an empty name writes nothing of that kind.
struct exportTargets {
    std::string heightmap;   // .png, .tif / .tiff (Float32 GeoTIFF, metres), .r16 or .raw
    std::string mesh;        // .obj
};

// The landscape the recipe describes: the --heightmap file, or the one grown
// from the seed (the time when none is given, as the viewer does), exactly as
// the viewer grows its first one. Returns false with error set for a bad file.
// When file is given, it receives what was read (nothing for a generated one).
bool describedLandscape(const landscapeRecipe& recipe, heightField& land, std::optional<unsigned>& seed,
                        std::string& error, landscapeFile* file = nullptr);

// An export's whole run, with no window and no display: writes the
// files, prints one line naming them and returns the exit status (0; 2 for a
// bad heightmap; 1 when a file cannot be written, with one line on stderr).
// A GeoTIFF holds metres: an imported raster's at its own place, a generated
// landscape's units as metres around a local origin.
int runExport(const landscapeRecipe& recipe, const exportTargets& targets);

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
