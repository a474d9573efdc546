// Terrain generation without GL: midpoint displacement and normals at the
// default depth and at the larger ones the keys reach, per landscape; a new
// landscape with each generator (second argument: 0 midpoint, 1 diamond-square);
// one endless tile grown to full depth on one core, beside the bounded grid;
// a frame's adaptive choice over a depth-10 grid.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "endlessWorld.h"
#include "erosion.h"
#include "heightField.h"
#include "landscapeFiles.h"
#include "lodViews.h"
#include "terrainLod.h"

namespace {
// The landscape seed 1 grows at the depth, made as the viewer makes its first one.
heightField grownOfDepth(int depth, heightField::generatorKind generator = heightField::midpoint)
{
    landscapeRecipe recipe;
    recipe.seed = 1;
    recipe.depth = depth;
    recipe.generator = generator;
    heightField land;
    makeLandscape(recipe, landscapeFile(), land);
    return land;
}

// A whole new landscape: grid reset, displacement with fresh integers, normals.
void generation(benchmark::State& state)
{
    heightField land = grownOfDepth(int(state.range(0)),
                                    state.range(1) ? heightField::diamondSquare : heightField::midpoint);
    for (auto _ : state) {
        land.generate();
        benchmark::DoNotOptimize(land.normals.data());
    }
    state.counters["points"] = double(land.vertices.size());
}
BENCHMARK(generation)->ArgsProduct({{4, 8, 10}, {0, 1}})->Unit(benchmark::kMillisecond);

// One tile of the endless world, levels 0..depth over the tile and its
// margin, as a worker of the tile set grows it (heights read out included).
void endlessTile(benchmark::State& state)
{
    const int depth = int(state.range(0));
    endlessWorld world;
    world.seed = 1;
    std::int64_t a = 0;
    for (auto _ : state) {
        const std::int64_t cells = std::int64_t(1) << depth;
        endlessGrowth tile(world, depth, a * cells, 0, int(cells));
        tile.growTo(depth);
        benchmark::DoNotOptimize(tile.heights().data());
        a++;   // a new tile each time, as a walk asks for them
    }
}
BENCHMARK(endlessTile)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);

// One frame's adaptive choice (blocks' levels, the pieces) over a depth-10
// grid, as a tile drawn by the walk chooses it: from a walker's eye looking
// across the land, or from above the whole of it; at 1 and 32 px.
void adaptiveChoice(benchmark::State& state)
{
    const heightField land = grownOfDepth(10, heightField::diamondSquare);
    terrainLod lod;
    lod.build(&land.vertices[0][0].x, sizeof(vertexVector), land.points());
    const double walker[3] = {-45, 25, -60}, across[3] = {20, 5, 40};
    const double above[3] = {-80, 110, -80}, centre[3] = {0, 0, 0};
    const lodCamera c = state.range(0) ? camera(above, centre) : camera(walker, across);
    blockLevels levels;
    for (auto _ : state)
        benchmark::DoNotOptimize(lod.selectAdaptive(c, float(state.range(1)), levels).size());
}
BENCHMARK(adaptiveChoice)->ArgsProduct({{0, 1}, {1, 32}})->Unit(benchmark::kMicrosecond);

// The same landscape under another decay: the drawn integers replayed.
void reshape(benchmark::State& state)
{
    heightField land = grownOfDepth(int(state.range(0)));
    for (auto _ : state) {
        land.reshape();
        benchmark::DoNotOptimize(land.normals.data());
    }
}
BENCHMARK(reshape)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

// The stored normals, at the default depth and the deepest that keeps them:
// deeper, each is worked out when a piece needs it and there is nothing to fill.
void normalsOnly(benchmark::State& state)
{
    heightField land = grownOfDepth(int(state.range(0)));
    for (auto _ : state) {
        land.makeNormals();
        benchmark::DoNotOptimize(land.normals.data());
    }
}
BENCHMARK(normalsOnly)->Arg(4)->Arg(heightField::storedNormalsDepth)->Unit(benchmark::kMillisecond);

// One droplet erosion pass over a grown landscape's heights, pass after pass
// on the same heights as repeated R presses wear them, on 1 or 2 threads or
// on all the process may use (second argument 0); wall time, since the pass
// spreads over threads.
void erosionPass(benchmark::State& state)
{
    heightField land = grownOfDepth(int(state.range(0)));
    std::vector<float> heights(land.vertices.size());
    for (std::size_t k = 0; k < heights.size(); k++)
        heights[k] = land.vertices.data()[k].y;
    erosion droplets(heights, land.points(), land.spacing, int(state.range(1)));
    int pass = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(droplets.pass(land.erosionSeed(), pass++).carriedOff);
    state.counters["droplets"] = double(erosion::dropletsPerPass(land.points()));
}
BENCHMARK(erosionPass)->ArgsProduct({{8, 10}, {1, 2, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

// What R does to the landscape: the pass, the state kept for Shift+R, the normals.
void erosionKey(benchmark::State& state)
{
    heightField land = grownOfDepth(int(state.range(0)));
    for (auto _ : state) {
        if (!land.addErosionPass()) {
            state.PauseTiming();
            land.erosionPasses = 0;
            land.reshape();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(land.normals.data());
    }
}
BENCHMARK(erosionKey)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);
}
