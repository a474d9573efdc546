// exportRun: the command-line mode that writes the landscape's files with no
// window and no display, says what it wrote and ends.
#ifndef EXPORTRUN_H
#define EXPORTRUN_H

#include <string>

#include "landscapeFiles.h"

// The files an export run writes; an empty name writes nothing of that kind.
struct exportTargets {
    std::string heightmap;   // .png, .tif / .tiff (Float32 GeoTIFF, metres), .r16 or .raw
    std::string mesh;        // .obj
};

// Makes the recipe's landscape as the viewer makes its first one, writes the
// files, prints one line naming them and returns the exit status (0; 2 for a
// bad heightmap; 1 when a file cannot be written, with one line on stderr).
// A GeoTIFF holds metres: an imported raster's at its own place, a generated
// landscape's units as metres around a local origin. With showProgress, and
// standard error a terminal, the erosion passes draw a bar there, cleared
// before the files are written.
int runExport(const landscapeRecipe& recipe, const exportTargets& targets, bool showProgress);

#endif
