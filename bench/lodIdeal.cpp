// How near the level of detail comes to the fewest triangles a quadtree of
// the grid could draw within the same bound (idealQuadtree.h): for each
// generator at depth 10, from the start-up and the low viewpoint, the land's
// triangles the choices give before nearer land hides any: the uniform
// levels (merged, and each chunk alone; skirts left out) and the adaptive
// triangulation the viewer draws (which needs no skirts), beside those of the
// best quadtree, with their ratios to it, then the best quadtree's squares
// joined without cracks and the adaptive triangulation's ratio to that, and
// the time the adaptive choice takes.
// Usage: lod-ideal [pixels] [depth]   (defaults 1 and 10)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "application.h"
#include "idealQuadtree.h"
#include "viewerCamera.h"

namespace {

struct lattice {
    const float* xyz;
    std::size_t byteStride;
    int side;
};

std::size_t uniformTriangles(const terrainLod& lod, const std::vector<terrainLod::choice>& chosen)
{
    std::size_t triangles = 0;
    for (const terrainLod::choice& c : chosen) {
        const std::size_t n = std::size_t(lod.squares()[std::size_t(c.square)].span >> c.level);
        triangles += 2 * n * n;
    }
    return triangles;
}

// The camera as the viewer sets it for a frame from where the player stands.
lodCamera viewFrom(application& viewer, const vertexVector& at, float yaw, float pitch)
{
    viewer.player.teleport(at, yaw, pitch);
    viewer.updateWorld(0);
    return viewerCamera(viewer);
}

void report(const std::string& what, const lattice& g, const lodCamera& c, double bound)
{
    terrainLod lod;
    lod.build(g.xyz, g.byteStride, g.side);
    const std::size_t merged = uniformTriangles(lod, lod.select(c, float(bound)));
    const std::size_t alone = uniformTriangles(lod, lod.select(c, float(bound), false));
    blockLevels levels;
    const std::size_t adaptive = lod.adaptiveTriangles(lod.selectAdaptive(c, float(bound), levels), levels);
    // The adaptive choice's time, as a frame pays it: the best of 20 calls.
    double fastest = 1e30;
    for (int run = 0; run < 20; run++) {
        const auto start = std::chrono::steady_clock::now();
        lod.selectAdaptive(c, float(bound), levels);
        fastest = std::min(fastest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const std::vector<idealSquare> best = idealSquares(g.xyz, g.byteStride, g.side, c, bound);
    const std::size_t ideal = idealTriangles(best), joined = joinedTriangles(best, g.side);
    auto ratio = [&](std::size_t n) { return double(n) / double(ideal); };
    std::printf("%-44s %9zu %9zu %9zu %9zu %7.2f %7.2f %7.2f %9zu %7.2f %9.2f\n", what.c_str(), merged, alone,
                adaptive, ideal, ratio(merged), ratio(alone), ratio(adaptive), joined,
                double(adaptive) / double(joined), fastest);
}
}

int main(int argc, char** argv)
{
    const double bound = argc > 1 ? std::stod(argv[1]) : terrainLod::defaultPixelError;
    const int depth = argc > 2 ? std::stoi(argv[2]) : 10;
    static application viewer;   // large: not on the stack
    options settings;
    settings.seeded = true;
    settings.seed = 1;
    std::ostringstream sink;
    std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
    viewer.start(settings);
    std::printf("bound %.2f px; land triangles of the uniform levels (merged, chunks alone), the adaptive "
                "triangulation and the best quadtree\n",
                bound);
    std::printf("%-44s %9s %9s %9s %9s %7s %7s %7s %9s %7s %9s\n", "", "merged", "alone", "adaptive", "quadtree",
                "x", "x alone", "x adapt", "joined", "x joined", "choose ms");
    for (heightField::generatorKind kind : {heightField::midpoint, heightField::diamondSquare}) {
        landscapeRecipe recipe;
        recipe.seed = 1;
        recipe.depth = depth;
        recipe.generator = kind;
        viewer.fractal.initFractal(recipe);
        const heightField& field = viewer.fractal.land();
        mappedVector<patchSample> samples;
        int side = 0;
        surfaceSamples::evaluate(field, samples, side);
        const lattice flat{&field.vertices[0][0].x, sizeof(vertexVector), field.points()};
        const lattice smooth{samples[0].position, sizeof(patchSample), side};
        struct view {
            const char* name;
            vertexVector at;
            float yaw, pitch;
        };
        // As the frame benchmark has them: the start-up view, and just outside a corner.
        for (const view& v : {view{"start", vertexVector(-80, 100, -80, 0), -0.785f, -0.785f},
                              view{"low", vertexVector(-62, 20, -62, 0), -0.785f, -0.12f}}) {
            const lodCamera c = viewFrom(viewer, v.at, v.yaw, v.pitch);
            const std::string name = std::to_string(depth) + "/" + heightField::generatorName(kind) + "/" + v.name;
            report(name + "/triangles, outlines", flat, c, bound);
            report(name + "/bezier", smooth, c, bound);
        }
    }
    std::cout.rdbuf(console);
    return 0;
}
