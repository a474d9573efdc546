// exportRun: an export's whole run, from the recipe to the files and its line.
#include "exportRun.h"

#include <cstdio>
#include <cstring>

#include "erosionProgress.h"
#include "landscapeReport.h"
#include "meshFile.h"
#include "progressBar.h"

namespace {
bool isGeoTiff(const std::string& path)
{
    for (const char* suffix : {".tif", ".tiff"})
        if (path.size() > std::strlen(suffix) &&
            path.compare(path.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
            return true;
    return false;
}

// The heights in metres at their place: the raster's own, else local.
bool saveGeoTiff(const heightField& land, const landscapeFile& file, const std::string& path,
                 std::string& error)
{
    const elevationPlace place = file.throughGdal ? file.contents.place : localPlace(land);
    return saveElevationGeoTiff(place, land.points(), path, error);
}

// Writes the mesh and adds what was written to the line; false with error set.
bool writeMeshFiles(const landscapeRecipe& recipe, const heightField& land, const std::string& mesh,
               std::string& written, std::string& error)
{
    const bool saved = recipe.coloured ? saveColouredMesh(land, mesh, error) : saveMesh(land, mesh, error);
    if (!saved)
        return false;
    written += (written.empty() ? "" : " and ") + mesh;
    if (recipe.coloured) {
        const std::string stem = mesh.substr(0, mesh.size() - 4);
        written += " (with " + stem + ".mtl and " + stem + "-colour.png)";
    }
    return true;
}

// The recipe's landscape, its erosion shown on a bar when asked.
std::optional<unsigned> makeWithProgress(const landscapeRecipe& recipe, const landscapeFile& file,
                                         heightField& land, bool showProgress)
{
    erosionProgress progress;
    progressBar bar(progress, stderr, showProgress && progressBar::terminal(stderr));
    land.progress = &progress;
    const std::optional<unsigned> seed = makeLandscape(recipe, file, land);
    land.progress = nullptr;
    return seed;
}
}

int runExport(const landscapeRecipe& recipe, const exportTargets& targets, bool showProgress)
{
    landscapeFile file;
    if (!readLandscapeFile(recipe, file))
        return 2;
    heightField land;
    const std::optional<unsigned> seed = makeWithProgress(recipe, file, land, showProgress);
    if (recipe.erosion > 0 && !land.erodible())
        printNotErodible();
    std::string written, error;
    if (!targets.heightmap.empty()) {
        bool saved = isGeoTiff(targets.heightmap) ? saveGeoTiff(land, file, targets.heightmap, error)
                                                  : saveHeightmap(land, seed, targets.heightmap, error);
        if (!saved) {
            std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
            return 1;
        }
        written = targets.heightmap;
    }
    if (!targets.mesh.empty() && !writeMeshFiles(recipe, land, targets.mesh, written, error)) {
        std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
        return 1;
    }
    std::printf("Wrote %s\n", written.c_str());
    return 0;
}
