// exportRun: an export's whole run, from the recipe to the files and its line.
#include "exportRun.h"

#include <cstdio>
#include <cstring>

#include "erosionProgress.h"
#include "landscapeKeys.h"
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

// What the bar names the step before erosion, when the landscape is large
// enough for it to take a while (as in the viewer, long work); else none.
std::string stepName(const landscapeRecipe& recipe, int depth)
{
    if (!isLongStart(depth, 0))
        return std::string();
    return recipe.heightmap.empty() ? firstLandscapeText(depth, 0, false) : readingFileText();
}

// The recipe's landscape (its file read first), the reading or growing of a
// large one and the erosion shown on a bar when asked; false after a bad
// file's line. The file's note waits for the bar to be wiped.
bool makeWithProgress(const landscapeRecipe& recipe, landscapeFile& file, heightField& land,
                      bool showProgress, std::optional<unsigned>& seed)
{
    int depth = recipe.depth;
    std::string error;
    if (!recipe.heightmap.empty() && !checkLandscapeFile(recipe, depth, error)) {
        printFileProblem(error);
        return false;
    }
    erosionProgress erosion;
    stepProgress steps;
    const std::string step = stepName(recipe, depth);
    progressBar bar(erosion, stderr, showProgress && progressBar::terminal(stderr), step.empty() ? nullptr : &steps,
                    step);
    if (!recipe.heightmap.empty() && !loadLandscapeFile(recipe, file, error, &steps)) {
        bar.finish();
        printFileProblem(error);
        return false;
    }
    land.progress = &erosion;
    land.growth = &steps;
    seed = makeLandscape(recipe, file, land);
    land.progress = nullptr;
    land.growth = nullptr;
    bar.finish();
    printFileNote(file);
    return true;
}
}

int runExport(const landscapeRecipe& recipe, const exportTargets& targets, bool showProgress)
{
    landscapeFile file;
    heightField land;
    std::optional<unsigned> seed;
    if (!makeWithProgress(recipe, file, land, showProgress, seed))
        return 2;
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
