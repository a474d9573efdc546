// How near the level of detail comes to the fewest triangles a quadtree of
// the grid could draw within the same bound: for each generator at depth 10,
// from the start-up and the low viewpoint, the land's triangles the choice
// gives (merged, and each chunk alone; before nearer land hides any, skirts
// left out) beside those of the best quadtree, in which every square is two
// triangles where no point of it is more than the bound away on screen from
// where they put it, and is split into its four quarters elsewhere. That
// quadtree measures each point where it projects, not by its box's worst
// case, needs no skirts and costs nothing per draw: no choice of whole grid
// squares draws fewer triangles.
// Usage: lod-ideal [pixels]   (default 1)
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "application.h"
#include "chunkLevels.h"
#include "restrictedQuadtree.h"

namespace {

// Grid heights and their positions: point (i, j) at byteStride bytes times
// (i * side + j) from xyz.
struct grid {
    const float* xyz;
    std::size_t byteStride;
    int side;

    const float* at(int i, int j) const
    {
        const std::size_t offset = (std::size_t(i) * std::size_t(side) + std::size_t(j)) * byteStride;
        return reinterpret_cast<const float*>(reinterpret_cast<const char*>(xyz) + offset);
    }
};

// A point in window coordinates; false when it is not in front of the near plane.
bool project(const lodCamera& c, double x, double y, double z, double& wx, double& wy)
{
    const auto e = c.toEye(x, y, z);
    if (-e[2] < c.nearPlane())
        return false;
    const double* p = c.projection;
    wx = (p[0] * e[0] / -e[2] + 1) * 0.5 * c.viewport[2];
    wy = (p[5] * e[1] / -e[2] + 1) * 0.5 * c.viewport[3];
    return true;
}

// The largest distance on screen between a point of the square (i0, j0, span)
// and the same point on the two triangles through its corners, split along
// the diagonal the mesh uses; huge when one such point is behind the eye.
double screenError(const grid& g, const lodCamera& c, int i0, int j0, int span)
{
    const float h00 = g.at(i0, j0)[1], h10 = g.at(i0 + span, j0)[1], h01 = g.at(i0, j0 + span)[1],
                h11 = g.at(i0 + span, j0 + span)[1];
    double worst = 0;
    for (int di = 0; di <= span; di++)
        for (int dj = 0; dj <= span; dj++) {
            const float fi = float(di) / float(span), fj = float(dj) / float(span);
            const float flat = di + dj <= span ? h00 + fi * (h10 - h00) + fj * (h01 - h00)
                                               : h11 + (1 - fi) * (h01 - h11) + (1 - fj) * (h10 - h11);
            const float* p = g.at(i0 + di, j0 + dj);
            double ax, ay, bx, by;
            if (!project(c, p[0], p[1], p[2], ax, ay) || !project(c, p[0], flat, p[2], bx, by)) {
                if (p[1] != flat)
                    return 1e30;
                continue;
            }
            worst = std::max(worst, std::hypot(ax - bx, ay - by));
        }
    return worst;
}

std::size_t idealTriangles(const grid& g, const lodCamera& c, double bound, int i0, int j0, int span)
{
    lodBox box = emptyBox();
    for (int i = i0; i <= i0 + span; i++)
        for (int j = j0; j <= j0 + span; j++)
            box.include(g.at(i, j));
    if (!terrainLod::inFrustum(c, box))
        return 0;
    if (span == 1 || screenError(g, c, i0, j0, span) <= bound)
        return 2;
    const int half = span / 2;
    return idealTriangles(g, c, bound, i0, j0, half) + idealTriangles(g, c, bound, i0 + half, j0, half) +
           idealTriangles(g, c, bound, i0, j0 + half, half) + idealTriangles(g, c, bound, i0 + half, j0 + half, half);
}

std::size_t chosenTriangles(const terrainLod& lod, const std::vector<terrainLod::choice>& chosen)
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
    glLoadIdentity();
    viewer.renderCamera();
    lodCamera c;
    glGetDoublev(GL_MODELVIEW_MATRIX, c.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, c.projection);
    glGetIntegerv(GL_VIEWPORT, c.viewport);
    return c;
}

// The adaptive triangulation's triangles: each chunk in view at the
// coarsest level of the ladder within the bound, chunks out of view asking
// for nothing; pieces are chunks, culled whole, and squares larger than a
// chunk drawn whole are culled by their boxes.
struct adaptiveCount {
    const terrainLod& lod;
    const restrictedQuadtree& tree;
    chunkLevels levels;
    const lodCamera& camera;

    adaptiveCount(const terrainLod& l, const restrictedQuadtree& t, const lodCamera& c, double bound)
        : lod(l), tree(t), camera(c)
    {
        levels.perSide = lod.chunksPerSide();
        levels.chunkCells = terrainLod::chunkCells;
        levels.level.assign(std::size_t(lod.leaves()), chunkLevels::unbound);
        for (int k = 0; k < lod.leaves(); k++) {
            const lodBox& box = lod.squares()[std::size_t(k)].box;
            if (terrainLod::inFrustum(c, box))
                levels.level[std::size_t(k)] =
                    std::uint8_t(chunkLevels::coarsestWithin(terrainLod::verticalPixels(c, box), bound));
        }
    }
    lodBox boxOf(int i0, int j0, int size) const
    {
        lodBox box = emptyBox();
        const int cells = terrainLod::chunkCells;
        for (int ci = i0 / cells; ci < (i0 + size) / cells; ci++)
            for (int cj = j0 / cells; cj < (j0 + size) / cells; cj++)
                box.include(lod.squares()[std::size_t(ci * lod.chunksPerSide() + cj)].box);
        return box;
    }
    std::size_t below(int i0, int j0, int size) const
    {
        std::vector<restrictedQuadtree::leaf> leaves;
        tree.leaves(i0, j0, size, levels, leaves);
        std::size_t n = 0;
        for (const auto& l : leaves)
            n += std::size_t(restrictedQuadtree::trianglesOf(l));
        return n;
    }
    std::size_t triangles(int i0, int j0, int size) const
    {
        if (!terrainLod::inFrustum(camera, boxOf(i0, j0, size)))
            return 0;
        if (size <= terrainLod::chunkCells || !tree.splits(i0, j0, size, levels))
            return below(i0, j0, size);
        const int half = size / 2;
        std::size_t n = 0;
        for (int q = 0; q < 4; q++)
            n += triangles(i0 + (q & 1) * half, j0 + (q >> 1) * half, half);
        return n;
    }
};

void report(const char* what, const grid& g, const lodCamera& c, double bound)
{
    terrainLod lod;
    lod.build(g.xyz, g.byteStride, g.side);
    restrictedQuadtree tree;
    tree.build(g.xyz, g.byteStride, g.side);
    const std::size_t adaptive = adaptiveCount(lod, tree, c, bound).triangles(0, 0, g.side - 1);
    const std::size_t merged = chosenTriangles(lod, lod.select(c, float(bound)));
    const std::size_t alone = chosenTriangles(lod, lod.select(c, float(bound), false));
    const std::size_t ideal = idealTriangles(g, c, bound, 0, 0, g.side - 1);
    std::printf("%-44s %9zu %9zu %9zu %9zu %7.2f %7.2f %7.2f\n", what, merged, alone, adaptive, ideal,
                double(merged) / double(ideal), double(alone) / double(ideal), double(adaptive) / double(ideal));
}
}

int main(int argc, char** argv)
{
    const double bound = argc > 1 ? std::stod(argv[1]) : terrainLod::defaultPixelError;
    static application viewer;   // large: not on the stack
    options settings;
    settings.seeded = true;
    settings.seed = 1;
    std::ostringstream sink;
    std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
    viewer.start(settings);
    std::printf("bound %.2f px; triangles of the choice (merged, chunks alone) and of the best quadtree\n", bound);
    std::printf("%-44s %9s %9s %9s %9s %7s %7s %7s\n", "", "merged", "alone", "adaptive", "quadtree", "x",
                "x alone", "x adapt");
    for (heightField::generatorKind kind : {heightField::midpoint, heightField::diamondSquare}) {
        landscapeRecipe recipe;
        recipe.seed = 1;
        recipe.depth = 10;
        recipe.generator = kind;
        viewer.fractal.initFractal(recipe);
        const heightField& field = viewer.fractal.land();
        std::vector<patchSample> lattice;
        int side = 0;
        surfaceSamples::evaluate(field, lattice, side);
        const grid flat{&field.vertices[0][0].x, sizeof(vertexVector), field.points()};
        const grid smooth{lattice[0].position, sizeof(patchSample), side};
        struct view {
            const char* name;
            vertexVector at;
            float yaw, pitch;
        };
        // As the frame benchmark has them: the start-up view, and just outside a corner.
        for (const view& v : {view{"start", vertexVector(-80, 100, -80, 0), -0.785f, -0.785f},
                              view{"low", vertexVector(-62, 20, -62, 0), -0.785f, -0.12f}}) {
            const lodCamera c = viewFrom(viewer, v.at, v.yaw, v.pitch);
            const std::string name = std::string("10/") + heightField::generatorName(kind) + "/" + v.name;
            report((name + "/triangles, outlines").c_str(), flat, c, bound);
            report((name + "/bezier").c_str(), smooth, c, bound);
        }
    }
    std::cout.rdbuf(console);
    return 0;
}
