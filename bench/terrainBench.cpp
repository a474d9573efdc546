// Terrain generation without GL: midpoint displacement and normals at the
// default depth and at the larger ones the keys reach, per landscape; a new
// landscape with each generator (second argument: 0 midpoint, 1 diamond-square).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "heightField.h"

namespace {
heightField landscapeOfDepth(int depth)
{
    heightField land;
    land.setDepth(depth);
    land.decay = 0.5f;
    land.displacement = 100.0f;
    return land;
}

// A whole new landscape: grid reset, displacement with fresh integers, normals.
void generation(benchmark::State& state)
{
    heightField land = landscapeOfDepth(int(state.range(0)));
    land.generator = state.range(1) ? heightField::diamondSquare : heightField::midpoint;
    std::srand(1);
    for (auto _ : state) {
        land.generate();
        benchmark::DoNotOptimize(land.normals.data());
    }
    state.counters["points"] = double(land.vertices.size());
}
BENCHMARK(generation)->ArgsProduct({{4, 8, 10}, {0, 1}})->Unit(benchmark::kMillisecond);

// The same landscape under another decay: the drawn integers replayed.
void reshape(benchmark::State& state)
{
    heightField land = landscapeOfDepth(int(state.range(0)));
    std::srand(1);
    land.generate();
    for (auto _ : state) {
        land.reshape();
        benchmark::DoNotOptimize(land.normals.data());
    }
}
BENCHMARK(reshape)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

void normalsOnly(benchmark::State& state)
{
    heightField land = landscapeOfDepth(int(state.range(0)));
    std::srand(1);
    land.generate();
    for (auto _ : state) {
        land.makeNormals();
        benchmark::DoNotOptimize(land.normals.data());
    }
}
BENCHMARK(normalsOnly)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);
}
