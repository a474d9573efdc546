// landscapeFiles: landscapes from recipes, and numbered pairs, on top of the file formats.
#include "landscapeFiles.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "atomicFile.h"
#include "meshFile.h"

namespace {
elevationRequest requestOf(const landscapeRecipe& recipe)
{
    elevationRequest request;
    request.window = recipe.window;
    // Passed on only when asked for; otherwise the request keeps its own initial depth, so the
    // recipe's default isn't taken for a wish to resample.
    if (recipe.depthChosen)
        request.depth = recipe.depth;
    request.verticalExaggeration = recipe.verticalExaggeration;
    request.heights = recipe.heights;
    return request;
}
}

bool checkLandscapeFile(const landscapeRecipe& recipe, int& depth, std::string& error)
{
    // The same test on the name as in loadLandscapeFile, so the check and the later load use the
    // same reader and report on the same rules.
    if (!isElevationRaster(recipe.heightmap))
        return checkHeightmap(recipe.heightmap, recipe.heights, depth, error);
    return checkElevation(recipe.heightmap, requestOf(recipe), depth, error);
}

bool loadLandscapeFile(const landscapeRecipe& recipe, landscapeFile& file, std::string& error,
                       stepProgress* progress)
{
    // Clears a reused result first, so neither old heights nor an old throughGdal outlast a new
    // load.
    file = landscapeFile();
    if (!isElevationRaster(recipe.heightmap))
        return loadHeightmap(recipe.heightmap, recipe.heights, file.contents.grid, error, progress);
    elevationRequest request = requestOf(recipe);
    request.progress = progress;
    // Set before the reading, so it tells which reader was used even when the load fails.
    file.throughGdal = true;
    return loadElevation(recipe.heightmap, request, file.contents, error);
}

std::optional<unsigned> makeLandscape(const landscapeRecipe& recipe, const landscapeFile& file,
                                      heightField& land)
{
    land.decay = recipe.decay;
    land.displacement = recipe.displacement;
    land.generator = recipe.generator;
    land.erosionPasses = recipe.erosion;
    // Tests whether a seed is present, not its value, so a given seed of 0 is used as it is. The
    // time counts whole seconds: two seedless calls within one second get the same seed.
    const unsigned seed = recipe.seed ? *recipe.seed : unsigned(std::time(nullptr));
    // Must come before generate, and reseeds the whole process's rand sequence, not just this
    // landscape's.
    std::srand(seed);
    if (!recipe.heightmap.empty()) {
        land.setHeights(file.contents.grid.depth, file.contents.grid.heights);
        return std::nullopt;
    }
    land.setDepth(recipe.depth);
    // Uses the same depth as setDepth, and is set before generate so that the growing can see
    // where the square lies.
    land.endlessOrigin = heightField::endlessOriginFor(recipe.depth, recipe.at[0], recipe.at[1]);
    land.generate();
    return seed;
}

std::vector<std::string> saveNumberedLandscape(const heightField& land,
                                               std::optional<unsigned> seed, std::string& error)
{
    // The lambdas hold land and seed by reference; that works because the parts are used before
    // this function returns.
    std::vector<numberedPart> parts = {
        {".png", [&](std::FILE* file, std::string& reason) {
             return writeHeightmapPng(land, seed, file, reason);
         }},
        {".obj", [&](std::FILE* file, std::string& reason) { return writeMesh(land, file, reason); }},
    };
    return writeNumberedFiles("landscape", parts, error);
}

std::vector<std::string> saveNumberedColouredLandscape(const heightField& land,
                                                       std::optional<unsigned> seed, std::string& error)
{
    // The stem goes to the mesh and material writers because these files name each other: a stem
    // landscape-0007 gives "mtllib landscape-0007.mtl" in the mesh and "landscape-0007-colour.png"
    // in the material. The suffixes here must match those names.
    std::vector<stemPart> parts = {
        {".png", [&](std::FILE* file, const std::string&, std::string& reason) {
             return writeHeightmapPng(land, seed, file, reason);
         }},
        {".obj", [&](std::FILE* file, const std::string& stem, std::string& reason) {
             return writeMesh(land, file, stem, reason);
         }},
        {".mtl", [&](std::FILE* file, const std::string& stem, std::string& reason) {
             return writeMaterial(file, stem, reason);
         }},
        {"-colour.png", [&](std::FILE* file, const std::string&, std::string& reason) {
             return writeColourMap(land, file, reason);
         }},
    };
    return writeNumberedSet("landscape", parts, error);
}
