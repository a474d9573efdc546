// landscapeFiles: export and import runs on top of the file formats.
#include "landscapeFiles.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "atomicFile.h"
#include "meshFile.h"

bool describedLandscape(const landscapeRecipe& recipe, heightField& land, std::optional<unsigned>& seed,
                        std::string& error)
{
    land.decay = recipe.decay;
    land.displacement = recipe.displacement;
    land.erosionPasses = recipe.erosion;
    if (!recipe.heightmap.empty()) {
        heightmap file;
        if (!loadHeightmap(recipe.heightmap, recipe.heights, file, error))
            return false;
        land.setHeights(file.depth, file.heights);
        seed.reset();
        return true;
    }
    seed = recipe.seed ? *recipe.seed : unsigned(std::time(nullptr));
    land.setDepth(recipe.depth);
    std::srand(*seed);
    land.generate();
    return true;
}

int runExport(const landscapeRecipe& recipe, const exportTargets& targets)
{
    heightField land;
    std::optional<unsigned> seed;
    std::string error;
    if (!describedLandscape(recipe, land, seed, error)) {
        std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
        return 2;
    }
    std::string written;
    if (!targets.heightmap.empty()) {
        if (!saveHeightmap(land, seed, targets.heightmap, error)) {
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
