// Elevation rasters through GDAL: importing a 3601 x 3601 Int16 SRTM tile (a
// 1-arc-second tile's size, 26 MB) to depth 10, clean and with a void to fill,
// and exporting a depth-10 landscape as Float32 GeoTIFF against the 16-bit PNG
// export of the same landscape. The tile is written here as SRTM files are:
// big-endian 16-bit heights, rows from north to south, named after its corner.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "elevationRaster.h"
#include "heightmapFile.h"
#include "landscapeFiles.h"

namespace {
const int tileSide = 3601;
const short voidValue = -32768;

std::string folder()
{
    static const std::string made = [] {
        char name[] = "/tmp/elevationBench.XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    return made;
}

// Hills and valleys a few kilometres across, 0 to about 2500 m; a void of
// voidSide x voidSide points in the north-west quarter when voidSide > 0.
std::string tile(const std::string& subfolder, int voidSide)
{
    const std::string dir = folder() + "/" + subfolder;
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/N45E006.hgt";
    std::vector<unsigned char> bytes(std::size_t(tileSide) * tileSide * 2);
    for (int row = 0; row < tileSide; row++)
        for (int column = 0; column < tileSide; column++) {
            const double x = column / 300.0, y = row / 300.0;
            double metres = 1200 + 700 * std::sin(x) * std::cos(y * 1.3) + 300 * std::sin(x * 3.1 + y * 2.3);
            const bool inVoid = row >= 900 && row < 900 + voidSide && column >= 900 && column < 900 + voidSide;
            const short value = inVoid ? voidValue : short(std::lround(metres));
            const std::size_t at = (std::size_t(row) * tileSide + column) * 2;
            bytes[at] = (unsigned char)((unsigned short)value >> 8);
            bytes[at + 1] = (unsigned char)(value & 0xFF);
        }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

void importTile(benchmark::State& state, int voidSide)
{
    const std::string path = tile(voidSide ? "voids" : "clean", voidSide);
    std::string error;
    for (auto _ : state) {
        elevation raster;
        if (!loadElevation(path, {}, raster, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(raster.grid.heights.data());
        state.counters["filled"] = double(raster.filledPoints);
        state.counters["depth"] = raster.grid.depth;
    }
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        state.counters["file MB"] = double(status.st_size) / 1e6;
    std::remove(path.c_str());
}

void importCleanTile(benchmark::State& state) { importTile(state, 0); }
void importTileWithVoid(benchmark::State& state) { importTile(state, 64); }

heightField& landscape()
{
    static heightField land = [] {
        landscapeRecipe recipe;
        recipe.seed = 1;
        recipe.depth = 10;
        heightField made;
        makeLandscape(recipe, landscapeFile(), made);
        return made;
    }();
    return land;
}

void exportPng(benchmark::State& state)
{
    const std::string path = folder() + "/landscape.png";
    std::string error;
    for (auto _ : state)
        if (!saveHeightmap(landscape(), 1u, path, error))
            state.SkipWithError(error.c_str());
    std::remove(path.c_str());
}

void exportGeoTiff(benchmark::State& state)
{
    const std::string path = folder() + "/landscape.tif";
    std::string error;
    for (auto _ : state)
        if (!saveElevationGeoTiff(localPlace(landscape()), landscape().points(), path, error))
            state.SkipWithError(error.c_str());
    std::remove(path.c_str());
}
}

BENCHMARK(importCleanTile)->Unit(benchmark::kMillisecond);
BENCHMARK(importTileWithVoid)->Unit(benchmark::kMillisecond);
BENCHMARK(exportPng)->Unit(benchmark::kMillisecond);
BENCHMARK(exportGeoTiff)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rmdir((folder() + "/clean").c_str());
    rmdir((folder() + "/voids").c_str());
    rmdir(folder().c_str());
}
