// landscapeFiles: what the export options, the heightmap option and the export
// key do with files: a landscape written without a window, a heightmap loaded
// before one opens, and numbered heightmap + mesh pairs.
#ifndef LANDSCAPEFILES_H
#define LANDSCAPEFILES_H

#include <optional>
#include <string>
#include <vector>

#include "heightField.h"
#include "heightmapFile.h"

// What a landscape is made from: a heightmap file, or generation parameters
// and a seed (the time when there is none).
struct landscapeRecipe {
    std::string heightmap;                  // shown instead of a generated landscape when set
    std::optional<heightRange> heights;     // what the heightmap's black and white stand for
    std::optional<unsigned> seed;
    int depth = heightField::defaultDepth;
    float decay = 0.5f;
    float displacement = 100.0f;
    int erosion = 0;                        // droplet erosion passes after growing or loading
    bool coloured = false;                  // meshes with the relief look's colours (--look relief)
};

// The files an export run writes; an empty name writes nothing of that kind.
struct exportTargets {
    std::string heightmap;   // .png, .r16 or .raw
    std::string mesh;        // .obj
};

// The landscape the recipe describes: the --heightmap file, or the one grown
// from the seed (the time when none is given, as the viewer does), exactly as
// the viewer grows its first one. Returns false with error set for a bad file.
bool describedLandscape(const landscapeRecipe& recipe, heightField& land, std::optional<unsigned>& seed,
                        std::string& error);

// An export's whole run, with no window and no display: writes the
// files, prints one line naming them and returns the exit status (0; 2 for a
// bad heightmap; 1 when a file cannot be written, with one line on stderr).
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
