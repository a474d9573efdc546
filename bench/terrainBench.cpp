// Terrain generation without GL: midpoint displacement and normals, per call.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "fractal4.h"

namespace {
// What generateTerrain's grid reset does to the heights, without its console line.
void flatten(cFractal& fractal)
{
    for (auto& row : fractal.vertices)
        for (vertexVector& v : row)
            v.y = 0;
}

void deformTerrain(cFractal& fractal) { fractal.deform(cFractal::depth, 0, 0, 100.0f, 0.5f); }

void generation(benchmark::State& state)
{
    static cFractal fractal;
    std::srand(1);
    for (auto _ : state) {
        flatten(fractal);
        deformTerrain(fractal);
        fractal.makeNormals();
        benchmark::DoNotOptimize(fractal.normals);
    }
}
BENCHMARK(generation)->Unit(benchmark::kMicrosecond);

void deformOnly(benchmark::State& state)
{
    static cFractal fractal;
    std::srand(1);
    for (auto _ : state) {
        flatten(fractal);
        deformTerrain(fractal);
        benchmark::DoNotOptimize(fractal.vertices);
    }
}
BENCHMARK(deformOnly)->Unit(benchmark::kMicrosecond);

void normalsOnly(benchmark::State& state)
{
    static cFractal fractal;
    std::srand(1);
    deformTerrain(fractal);
    for (auto _ : state) {
        fractal.makeNormals();
        benchmark::DoNotOptimize(fractal.normals);
    }
}
BENCHMARK(normalsOnly)->Unit(benchmark::kMicrosecond);
}
