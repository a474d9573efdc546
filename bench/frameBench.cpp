// The cost of one whole 400 x 400 frame (renderScene, swap included) in each
// drawing mode, depth and viewpoint, against an empty frame (clear + swap) as
// the floor, and a frame with one quad over the window beside it; the
// preparation of a landscape, and the time from a new landscape to its first
// picture; triangles drawn per frame, the CPU time of all the process's threads per
// frame and its resident memory as counters.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>

#include <array>
#include <fstream>
#include <set>
#include <utility>
#include <vector>
#include <iostream>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>

#include "application.h"
#include "floorReporter.h"
#include "idealQuadtree.h"
#include "viewerCamera.h"

namespace {
application viewer;   // static storage: the object is large and lives for the run
const unsigned seed = 1;

// Console text of the viewer and the terrain is kept out of the figures.
class muted {
public:
    muted() : console(std::cout.rdbuf(sink.rdbuf())) {}
    ~muted() { std::cout.rdbuf(console); }

private:
    std::ostringstream sink;
    std::streambuf* console;
};

void startViewer()
{
    options settings;
    settings.seeded = true;
    settings.seed = seed;
    muted quiet;
    viewer.start(settings);
}

double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

enum class mode { bezier, triangles, wire };
enum class view { player, plan, start, low };

using generatorKind = heightField::generatorKind;

void useDepth(int depth, generatorKind generator = heightField::midpoint)
{
    if (viewer.fractal.depth() == depth && viewer.fractal.land().generator == generator)
        return;
    const bool bezier = viewer.fractal.bezierMode, wire = viewer.fractal.wireframe;
    landscapeRecipe recipe;
    recipe.seed = seed;
    recipe.depth = depth;
    recipe.generator = generator;
    viewer.fractal.initFractal(recipe);
    viewer.fractal.bezierMode = bezier;
    viewer.fractal.wireframe = wire;
}

void useMode(mode m)
{
    viewer.fractal.bezierMode = m == mode::bezier;
    viewer.fractal.wireframe = m == mode::wire;
}

// player and start are the start-up view; low is just outside a corner,
// 20 units up, looking along the landscape; plan is the overhead camera.
void useView(view v)
{
    viewer.usePlanCam = v == view::plan;
    if (v == view::low)
        viewer.player.teleport(vertexVector(-62, 20, -62, 0), -0.785f, -0.12f);
    else
        viewer.player.teleport(vertexVector(-80, 100, -80, 0), -0.785f, -0.785f);
}

void emptyFrame(benchmark::State& state)
{
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapBuffers();
    }
}

// A frame whose only drawing is one unlit quad over the whole window: the
// least any frame that covers the window costs on this GL, for comparison.
void coveredFrame(benchmark::State& state)
{
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glRectf(-1, -1, 1, 1);
        SDL_GL_SwapBuffers();
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void frame(benchmark::State& state, int depth, mode m, view v, float pixelError,
           generatorKind generator)
{
    viewer.fractal.drawing.pixelError = pixelError;
    useDepth(depth, generator);
    useMode(m);
    useView(v);
    viewer.updateWorld(0);   // lighting as the loop leaves it before each frame
    // The first frames of a mode prepare it and compile its pieces, a few a
    // frame: the steady frame comes once a frame compiles nothing more.
    do
        viewer.renderScene();
    while (viewer.fractal.drawing.renderer.piecesCompiled() > 0);
    const double cpuBefore = processCpuMilliseconds();
    for (auto _ : state)
        viewer.renderScene();
    // Every thread's time, GL's rasterisers too: steadier than the wall clock
    // on a shared machine, and what a frame takes from the rest of it.
    state.counters["processCpuMs"] = (processCpuMilliseconds() - cpuBefore) / double(state.iterations());
    state.counters["triangles"] = double(viewer.fractal.drawing.renderer.trianglesDrawn());
    state.counters["chunks"] = double(viewer.fractal.drawing.renderer.piecesDrawn());
    state.counters["residentMB"] = residentMegabytes();
    viewer.fractal.drawing.pixelError = terrainLod::defaultPixelError;
}

// The best quadtree's squares in the mode, into the display list being
// compiled: each square the grid's two triangles over its corners (grid
// points, or Bezier samples at them), flat ones with their own normal and
// colour, outlines every edge once, smooth ones with their samples' normals.
std::size_t compileLimit(mode m, const lodCamera& camera, float pixelError)
{
    const heightField& field = viewer.fractal.land();
    mappedVector<patchSample> samples;
    int side = field.points();
    const bool smooth = m == mode::bezier;
    if (smooth)
        surfaceSamples::evaluate(field, samples, side);
    const std::vector<idealSquare> squares =
        smooth ? idealSquares(samples[0].position, sizeof(patchSample), side, camera, pixelError)
               : idealSquares(&field.vertices[0][0].x, sizeof(vertexVector), side, camera, pixelError);
    std::vector<std::array<int, 2>> corners;   // per triangle: a, b, c as grid points i, j
    for (const idealSquare& q : squares) {
        const int i = q.i0, j = q.j0, s = q.size;
        corners.insert(corners.end(), {{i, j}, {i + s, j}, {i, j + s}, {i + s, j + s}, {i, j + s}, {i + s, j}});
    }
    auto point = [&](const std::array<int, 2>& c) -> const vertexVector& { return field.vertices[c[0]][c[1]]; };
    if (m == mode::wire) {
        std::set<std::pair<long, long>> drawn;
        glBegin(GL_LINES);
        for (std::size_t t = 0; t < corners.size(); t += 3)
            for (int e = 0; e < 3; e++) {
                const auto& a = corners[t + std::size_t(e)];
                const auto& b = corners[t + std::size_t((e + 1) % 3)];
                const long ka = long(a[0]) * side + a[1], kb = long(b[0]) * side + b[1];
                if (!drawn.insert({std::min(ka, kb), std::max(ka, kb)}).second)
                    continue;
                const vertexVector &p = point(a), &q = point(b), &r = point(corners[t + std::size_t((e + 2) % 3)]);
                glColor3f(0, p.y == 0 && q.y == 0 && r.y == 0 ? 0.0f : 1.0f, p.y == 0 && q.y == 0 && r.y == 0 ? 1.0f : 0.0f);
                glVertex3f(p.x, p.y, p.z);
                glVertex3f(q.x, q.y, q.z);
            }
        glEnd();
        return squares.size() * 2;
    }
    glBegin(GL_TRIANGLES);
    for (std::size_t t = 0; t < corners.size(); t += 3) {
        if (smooth) {
            for (int k = 0; k < 3; k++) {
                const auto& c = corners[t + std::size_t(k)];
                const patchSample& p = samples[std::size_t(c[0]) * std::size_t(side) + std::size_t(c[1])];
                glNormal3fv(p.normal);
                glVertex3fv(p.position);
            }
            continue;
        }
        const vertexVector &a = point(corners[t]), &b = point(corners[t + 1]), &c = point(corners[t + 2]);
        vertexVector normal;
        normal.normal(a, b, c);
        const bool sea = a.y == 0 && b.y == 0 && c.y == 0;
        glColor4ub(0, sea ? 0 : 255, sea ? 255 : 0, 255);
        glNormal3f(normal.x, normal.y, normal.z);
        for (const vertexVector* v : {&a, &b, &c})
            glVertex3f(v->x, v->y, v->z);
    }
    glEnd();
    return squares.size() * 2;
}

// The limit frame: the same frame with the land drawn as the best quadtree's
// triangles from one display list, in the same mode and colours: what this
// GL takes for that picture at the least, whatever chooses the triangles.
void limitFrame(benchmark::State& state, int depth, mode m, view v, float pixelError, generatorKind generator)
{
    useDepth(depth, generator);
    useMode(m);
    useView(v);
    viewer.updateWorld(0);
    terrainRenderer& renderer = viewer.fractal.drawing.renderer;
    viewer.renderScene();   // prepares the mode
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    renderer.settings.limitTriangles = compileLimit(m, viewerCamera(viewer), pixelError);
    glEndList();
    renderer.settings.limitList = list;
    viewer.renderScene();
    const double cpuBefore = processCpuMilliseconds();
    for (auto _ : state)
        viewer.renderScene();
    state.counters["processCpuMs"] = (processCpuMilliseconds() - cpuBefore) / double(state.iterations());
    state.counters["triangles"] = double(renderer.trianglesDrawn());
    renderer.settings.limitList = 0;
    glDeleteLists(list, 1);
}

// A new landscape and what its mode draws, as the Return key has it built.
void prepare(benchmark::State& state, int depth, mode m, generatorKind generator)
{
    useDepth(depth, generator);
    useMode(m);
    muted quiet;
    for (auto _ : state)
        viewer.fractal.generateTerrain();
    state.counters["residentMB"] = residentMegabytes();
}

// From a key press for a new landscape to its first picture on screen: the
// generation, the preparation and the first frame, which builds the pieces it draws.
void answer(benchmark::State& state, int depth, mode m, generatorKind generator)
{
    useDepth(depth, generator);
    useMode(m);
    useView(view::start);
    viewer.updateWorld(0);
    muted quiet;
    for (auto _ : state) {
        viewer.fractal.generateTerrain();
        viewer.renderScene();
    }
    state.counters["residentMB"] = residentMegabytes();
}

const char* name(mode m) { return m == mode::bezier ? "bezier" : m == mode::triangles ? "triangles" : "wireframe"; }
const char* name(view v)
{
    return v == view::player ? "player" : v == view::plan ? "plan" : v == view::start ? "start" : "low";
}

// The same frame in the relief look (sun, sky, fog, coloured land) and plain,
// side by side, for the relief look's cost: from the start-up view, and at
// depth 10 also from the low viewpoint, where near land is out of the fog.
void lookFrame(benchmark::State& state, int depth, mode m, view v, bool relief)
{
    viewer.setLook(relief);
    frame(state, depth, m, v, terrainLod::defaultPixelError, heightField::midpoint);
    viewer.setLook(false);
}

void registerLooks()
{
    auto add = [](int depth, mode m, view v) {
        for (bool relief : {false, true})
            benchmark::RegisterBenchmark(("look/" + std::to_string(depth) + "/" + name(v) + "/" +
                                          name(m) + (relief ? "/relief" : "/plain"))
                                             .c_str(),
                                         lookFrame, depth, m, v, relief)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(1.0);
    };
    for (int depth : {4, 10})
        for (mode m : {mode::bezier, mode::triangles})
            add(depth, m, view::start);
    for (mode m : {mode::bezier, mode::triangles})
        add(10, m, view::low);
}

// With uniform levels, the same frame with a skirt on every side of a piece
// that has a neighbour, and with skirts only where levels meet, side by side.
void skirtFrame(benchmark::State& state, mode m, view v, bool everySide)
{
    terrainRenderer::switches& settings = viewer.fractal.drawing.renderer.settings;
    settings.uniformLevels = true;
    settings.skirtsOnlyWhereLevelsMeet = !everySide;
    frame(state, 10, m, v, terrainLod::defaultPixelError, heightField::diamondSquare);
    settings.skirtsOnlyWhereLevelsMeet = true;
    settings.uniformLevels = false;
}

// Frames along a walk over a depth-10 landscape, from the low viewpoint in
// across it and turning, round and round: what moving costs, the pieces
// built and compiled as levels change included (pieces compiled per frame
// in the counter): adaptive, or uniform with skirts on every side or where
// levels meet.
void walkFrame(benchmark::State& state, mode m, bool uniform, bool everySide)
{
    const int steps = 240;
    useDepth(10, heightField::diamondSquare);
    useMode(m);
    viewer.fractal.drawing.renderer.settings.uniformLevels = uniform;
    viewer.fractal.drawing.renderer.settings.skirtsOnlyWhereLevelsMeet = !everySide;
    viewer.fractal.drawing.mesh.clearCache();   // each run builds and compiles as a walk from afresh does
    std::size_t compiled = 0;
    int step = 0;
    for (auto _ : state) {
        const float t = float(step) / steps;
        viewer.player.teleport(vertexVector(-62 + 100 * t, 20 + 10 * t, -62 + 60 * t, 0), -0.785f + t, -0.12f);
        viewer.updateWorld(0);
        viewer.renderScene();
        compiled += viewer.fractal.drawing.renderer.piecesCompiled();
        step = (step + 1) % steps;
    }
    state.counters["compiled"] = benchmark::Counter(double(compiled), benchmark::Counter::kAvgIterations);
    viewer.fractal.drawing.renderer.settings.skirtsOnlyWhereLevelsMeet = true;
    viewer.fractal.drawing.renderer.settings.uniformLevels = false;
}

void registerSkirts()
{
    for (view v : {view::start, view::low})
        for (mode m : {mode::bezier, mode::triangles})
            for (bool everySide : {true, false})
                benchmark::RegisterBenchmark((std::string("skirts/10/diamond-square/") + name(v) + "/" + name(m) +
                                              (everySide ? "/every-side" : "/where-levels-meet"))
                                                 .c_str(),
                                             skirtFrame, m, v, everySide)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->MinTime(1.0);
    for (mode m : {mode::bezier, mode::triangles, mode::wire})
        for (int variant = 0; variant < 3; variant++) {
            const bool uniform = variant < 2, everySide = variant == 0;
            if (m == mode::wire && variant == 1)
                continue;   // outlines have no skirts
            const char* suffix = !uniform ? "/adaptive" : m == mode::wire ? "" : everySide ? "/every-side"
                                                                                          : "/where-levels-meet";
            benchmark::RegisterBenchmark((std::string("walk/10/diamond-square/") + name(m) + suffix).c_str(),
                                         walkFrame, m, uniform, everySide)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(5.0);
        }
}

// The same frame with GL flushed every few thousand triangles, as the
// viewer draws, and left to the swap, side by side.
void flushFrame(benchmark::State& state, int depth, mode m, view v, bool atSwap)
{
    terrainRenderer& renderer = viewer.fractal.drawing.renderer;
    const std::size_t every = renderer.settings.trianglesPerFlush;
    if (atSwap)
        renderer.settings.trianglesPerFlush = 0;
    frame(state, depth, m, v, terrainLod::defaultPixelError, heightField::diamondSquare);
    renderer.settings.trianglesPerFlush = every;
}

void registerFlushes()
{
    for (int depth : {8, 10})
        for (view v : {view::start, view::low})
            for (mode m : {mode::bezier, mode::triangles, mode::wire})
                for (bool atSwap : {true, false})
                    benchmark::RegisterBenchmark(("flush/" + std::to_string(depth) + "/diamond-square/" +
                                                  name(v) + "/" + name(m) + (atSwap ? "/at-swap" : "/flushed"))
                                                     .c_str(),
                                                 flushFrame, depth, m, v, atSwap)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime()
                        ->MinTime(1.0);
}

void registerAll()
{
    auto inMillis = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    };
    inMillis(benchmark::RegisterBenchmark("emptyFrame", emptyFrame));
    inMillis(benchmark::RegisterBenchmark("coveredFrame", coveredFrame));
    const mode modes[] = {mode::bezier, mode::triangles, mode::wire};
    const generatorKind midpoint = heightField::midpoint;
    for (view v : {view::player, view::plan})
        for (mode m : modes)
            inMillis(benchmark::RegisterBenchmark(
                (std::string("frame/4/") + name(v) + "/" + name(m)).c_str(), frame, 4, m, v,
                terrainLod::defaultPixelError, midpoint));
    for (view v : {view::start, view::low})
        for (mode m : modes)
            inMillis(benchmark::RegisterBenchmark(
                (std::string("frame/7/") + name(v) + "/" + name(m)).c_str(), frame, 7, m, v,
                terrainLod::defaultPixelError, midpoint));
    // Depths 8 and 10 with each generator, at the 1-pixel bound and, at depth
    // 10, at a looser one for what the bound costs.
    for (generatorKind g : {heightField::midpoint, heightField::diamondSquare}) {
        const std::string gen = heightField::generatorName(g);
        for (int depth : {8, 10})
            for (view v : {view::start, view::low})
                for (mode m : modes)
                    inMillis(benchmark::RegisterBenchmark(
                        ("frame/" + std::to_string(depth) + "/" + gen + "/" + name(v) + "/" + name(m))
                            .c_str(),
                        frame, depth, m, v, terrainLod::defaultPixelError, g));
        for (view v : {view::start, view::low})
            for (mode m : modes)
                inMillis(benchmark::RegisterBenchmark(
                    ("frame/10/" + gen + "/" + name(v) + "/" + name(m) + "/4px").c_str(), frame, 10,
                    m, v, 4.0f, g));
        // Each depth-10 frame (ours) beside its limit: the best quadtree's
        // triangles from one list.
        for (float px : {1.0f, 4.0f})
            for (view v : {view::start, view::low})
                for (mode m : modes) {
                    const std::string row = "limits/10/" + gen + "/" + name(v) + "/" + name(m) + (px > 1 ? "/4px" : "");
                    inMillis(benchmark::RegisterBenchmark((row + "/ours").c_str(), frame, 10, m, v, px, g));
                    inMillis(benchmark::RegisterBenchmark((row + "/limit").c_str(), limitFrame, 10, m, v, px, g));
                }
        for (int depth : {4, 10})
            for (mode m : {mode::bezier, mode::triangles})
                inMillis(benchmark::RegisterBenchmark(
                    ("prepare/" + std::to_string(depth) + "/" + gen + "/" + name(m)).c_str(), prepare,
                    depth, m, g));
        for (mode m : modes)
            inMillis(benchmark::RegisterBenchmark(("answer/10/" + gen + "/" + name(m)).c_str(),
                                                  answer, 10, m, g));
    }
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    startViewer();
    registerAll();
    registerLooks();
    registerSkirts();
    registerFlushes();
    floorReporter reporter("emptyFrame", "coveredFrame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
