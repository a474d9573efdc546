// landscapeFiles: export and import runs on top of the file formats.
#include "landscapeFiles.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "atomicFile.h"
#include "meshFile.h"

// Fills land from the chosen heightmap file or, if none is named, by generating it. Only a
// heightmap that fails to load returns false.
bool describedLandscape(const options& chosen, heightField& land, std::optional<unsigned>& seed,
                        std::string& error)
{
    land.decay = chosen.decay;
    land.displacement = chosen.displacement;
    if (!chosen.heightmap.empty()) {
        heightmap file;
        if (!loadHeightmap(chosen.heightmap, chosen.heights, file, error))
            return false;
        land.setHeights(file.depth, file.heights);
        // Loaded heights come from no seed, so one the caller passed in is cleared.
        seed.reset();
        return true;
    }
    // The seed taken from the clock is handed back too, so that it can be saved with the heights.
    seed = chosen.seeded ? chosen.seed : unsigned(std::time(nullptr));
    land.setDepth(chosen.depth);
    // Seeding has to come directly before generate(), so that the random sequence starts from this
    // seed.
    std::srand(*seed);
    land.generate();
    return true;
}

// Returns 2 when there is no landscape to export, 1 when a file cannot be written and 0 on
// success. The heightmap goes first, so it stays in place if the mesh then fails.
int runExport(const options& chosen)
{
    heightField land;
    std::optional<unsigned> seed;
    std::string error;
    if (!describedLandscape(chosen, land, seed, error)) {
        std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
        return 2;
    }
    std::string written;
    if (!chosen.exportHeightmap.empty()) {
        if (!saveHeightmap(land, seed, chosen.exportHeightmap, error)) {
            std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
            return 1;
        }
        written = chosen.exportHeightmap;
    }
    if (!chosen.exportMesh.empty()) {
        if (!saveMesh(land, chosen.exportMesh, error)) {
            std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
            return 1;
        }
        // With both files the message reads "Wrote a.png and b.obj"; with the mesh alone the
        // joining word is left out.
        written += (written.empty() ? "" : " and ") + chosen.exportMesh;
    }
    std::printf("Wrote %s\n", written.c_str());
    return 0;
}

std::vector<std::string> saveNumberedLandscape(const heightField& land,
                                               std::optional<unsigned> seed, std::string& error)
{
    // Both writers refer to land, and the first also to seed, by reference, so they must run
    // before this function returns.
    std::vector<numberedPart> parts = {
        {".png", [&](std::FILE* file, std::string& reason) {
             return writeHeightmapPng(land, seed, file, reason);
         }},
        {".obj", [&](std::FILE* file, std::string& reason) { return writeMesh(land, file, reason); }},
    };
    return writeNumberedFiles("landscape", parts, error);
}
