// The cost of one whole 400 x 400 frame (renderScene, swap included) in each
// drawing mode, against an empty frame (clear + swap) as the floor.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>

#include <iostream>
#include <sstream>

#include "application.h"
#include "floorReporter.h"

namespace {
application viewer;   // static storage: the object is large and lives for the run

// The real start-up, with a fixed seed so every run draws the same landscape;
// its console help is kept out of the figures.
void startViewer()
{
    options settings;
    settings.seeded = true;
    settings.seed = 1;
    std::ostringstream muted;
    std::streambuf* console = std::cout.rdbuf(muted.rdbuf());
        viewer.start(settings);
    std::cout.rdbuf(console);
}

void emptyFrame(benchmark::State& state)
{
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapBuffers();
    }
}

void frame(benchmark::State& state, bool bezierMode, bool wireframe)
{
    viewer.fractal.bezierMode = bezierMode;
    viewer.fractal.wireframe = wireframe;
    viewer.updateWorld(0);   // lighting as the loop leaves it before each frame
    for (auto _ : state)
        viewer.renderScene();
}

void registerFrames()
{
    auto inMillis = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    };
    inMillis(benchmark::RegisterBenchmark("emptyFrame", emptyFrame));
    inMillis(benchmark::RegisterBenchmark("frame/bezier", frame, true, false));
    inMillis(benchmark::RegisterBenchmark("frame/triangles", frame, false, false));
    inMillis(benchmark::RegisterBenchmark("frame/wireframe", frame, false, true));
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    startViewer();
    registerFrames();
    floorReporter reporter("emptyFrame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
