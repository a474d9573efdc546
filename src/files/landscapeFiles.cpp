// landscapeFiles: export and import runs on top of the file formats.
#include "landscapeFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "atomicFile.h"
#include "meshFile.h"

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
}

bool loadLandscapeFile(const landscapeRecipe& recipe, landscapeFile& file, std::string& error)
{
    file = landscapeFile();
    if (!isElevationRaster(recipe.heightmap))
        return loadHeightmap(recipe.heightmap, recipe.heights, file.contents.grid, error);
    elevationRequest request;
    request.window = recipe.window;
    if (recipe.depthChosen)
        request.depth = recipe.depth;
    request.verticalExaggeration = recipe.verticalExaggeration;
    request.heights = recipe.heights;
    file.throughGdal = true;
    return loadElevation(recipe.heightmap, request, file.contents, error);
}

bool describedLandscape(const landscapeRecipe& recipe, heightField& land, std::optional<unsigned>& seed,
                        std::string& error, landscapeFile* file)
{
    land.decay = recipe.decay;
    land.displacement = recipe.displacement;
    land.erosionPasses = recipe.erosion;
    if (!recipe.heightmap.empty()) {
        landscapeFile read;
        if (!loadLandscapeFile(recipe, read, error))
            return false;
        land.setHeights(read.contents.grid.depth, read.contents.grid.heights);
        seed.reset();
        if (file)
            *file = std::move(read);
        return true;
    }
    seed = recipe.seed ? *recipe.seed : unsigned(std::time(nullptr));
    land.setDepth(recipe.depth);
    land.generator = recipe.generator;
    std::srand(*seed);
    land.generate();
    return true;
}

int runExport(const landscapeRecipe& recipe, const exportTargets& targets)
{
    heightField land;
    std::optional<unsigned> seed;
    std::string error;
    landscapeFile file;
    if (!describedLandscape(recipe, land, seed, error, &file)) {
        std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
        return 2;
    }
    if (!file.contents.note.empty())
        std::fprintf(stderr, "fractal-terrain: %s\n", file.contents.note.c_str());
    std::string written;
    if (!targets.heightmap.empty()) {
        bool saved = isGeoTiff(targets.heightmap) ? saveGeoTiff(land, file, targets.heightmap, error)
                                                  : saveHeightmap(land, seed, targets.heightmap, error);
        if (!saved) {
            std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
            return 1;
        }
        written = targets.heightmap;
    }
    if (!targets.mesh.empty()) {
        const bool saved = recipe.coloured ? saveColouredMesh(land, targets.mesh, error)
                                           : saveMesh(land, targets.mesh, error);
        if (!saved) {
            std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
            return 1;
        }
        written += (written.empty() ? "" : " and ") + targets.mesh;
        if (recipe.coloured) {
            const std::string stem = targets.mesh.substr(0, targets.mesh.size() - 4);
            written += " (with " + stem + ".mtl and " + stem + "-colour.png)";
        }
    }
    std::printf("Wrote %s\n", written.c_str());
    return 0;
}

std::vector<std::string> saveNumberedLandscape(const heightField& land,
                                               std::optional<unsigned> seed, std::string& error)
{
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
