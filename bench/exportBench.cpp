// Exporting a depth-10 landscape (1025 x 1025 points, two million triangles):
// 16-bit PNG, raw file and OBJ mesh, each written whole as the program writes
// them (temporary file, flush to disk, rename), against the generation of the
// same landscape as the floor. meshText writes the OBJ to /dev/null: the cost
// of the formatting alone. pressSnapshot is what E takes on the viewer's
// thread at the press, pressWholeCopy the copy it used to take.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "floorReporter.h"
#include "heightmapFile.h"
#include "landscapeFiles.h"
#include "meshFile.h"

namespace {
const int exportDepth = 10;

heightField& landscape()
{
    static heightField land = [] {
        landscapeRecipe recipe;
        recipe.seed = 1;
        recipe.depth = exportDepth;
        heightField made;
        makeLandscape(recipe, landscapeFile(), made);
        return made;
    }();
    return land;
}

std::string target(const char* suffix)
{
    static const std::string folder = [] {
        char name[] = "/tmp/exportBench.XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    return folder + "/landscape" + suffix;
}

void fileSize(benchmark::State& state, const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        state.counters["MB"] = double(status.st_size) / 1e6;
    std::remove(path.c_str());
}

void generation(benchmark::State& state)
{
    heightField land = landscape();
    for (auto _ : state) {
        land.generate();
        benchmark::DoNotOptimize(land.normals.data());
    }
}

void heightmapPng(benchmark::State& state)
{
    std::string path = target(".png"), error;
    for (auto _ : state)
        if (!saveHeightmap(landscape(), 1u, path, error))
            state.SkipWithError(error.c_str());
    fileSize(state, path);
}

void heightmapRaw(benchmark::State& state)
{
    std::string path = target(".r16"), error;
    for (auto _ : state)
        if (!saveHeightmap(landscape(), 1u, path, error))
            state.SkipWithError(error.c_str());
    fileSize(state, path);
}

void mesh(benchmark::State& state)
{
    std::string path = target(".obj"), error;
    for (auto _ : state)
        if (!saveMesh(landscape(), path, error))
            state.SkipWithError(error.c_str());
    fileSize(state, path);
}

void meshText(benchmark::State& state)
{
    std::FILE* sink = std::fopen("/dev/null", "wb");
    std::string reason;
    for (auto _ : state)
        if (!writeMesh(landscape(), sink, reason))
            state.SkipWithError(reason.c_str());
    std::fclose(sink);
}

// What E costs the view at the press: the snapshot it takes now, against the
// copy of the whole field it took before (both allocate afresh, as a press does).
void pressSnapshot(benchmark::State& state)
{
    for (auto _ : state) {
        heightField::snapshot taken = landscape().takeSnapshot();
        benchmark::DoNotOptimize(taken.heights.data());
    }
}

void pressWholeCopy(benchmark::State& state)
{
    for (auto _ : state) {
        heightField copy = landscape();
        benchmark::DoNotOptimize(copy.vertices.data());
    }
}

void registerExports()
{
    for (auto* b : {benchmark::RegisterBenchmark("generation", generation),
                    benchmark::RegisterBenchmark("heightmapPng", heightmapPng),
                    benchmark::RegisterBenchmark("heightmapRaw", heightmapRaw),
                    benchmark::RegisterBenchmark("mesh", mesh),
                    benchmark::RegisterBenchmark("meshText", meshText),
                    benchmark::RegisterBenchmark("pressSnapshot", pressSnapshot),
                    benchmark::RegisterBenchmark("pressWholeCopy", pressWholeCopy)})
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
            ->ReportAggregatesOnly(true);
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    landscape();
    registerExports();
    floorReporter reporter("generation");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    rmdir(target("").substr(0, target("").rfind('/')).c_str());
    return 0;
}
