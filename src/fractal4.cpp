/*
 * Takes a landscape from its seed and shape parameters to the screen and keeps the prepared meshes
 * in step with every change. A new depth goes through generate(), a new decay or displacement
 * through reshape(), and both paths end in prepareDrawing(), which resets the mesh and builds the
 * drawing modes again. render() builds the current mode if it is still missing, then hands
 * everything to the renderer. One of the initFractal() calls has to come first, since it sets the
 * parameters that the rest works from.
 */
#include "fractal4.h"

#include <GL/gl.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <vector>

cFractal::cFractal() {}

void cFractal::initFractal() { initFractal(unsigned(std::time(nullptr))); }

void cFractal::initFractal(unsigned int seed)
{
    initFractal(seed, defaultDepth, 0.5f, 100.0f);
}

// The parameters and the seed must be in place before generateTerrain(), which prints them and
// builds from them at once. std::srand seeds the generator of the whole process.
void cFractal::initFractal(unsigned int seed, int depth, float newDecay, float newDisplacement)
{
    wireframe = false;
    bezierMode = false;
    setDepth(depth);
    decay = newDecay;
    displacement = newDisplacement;
    std::srand(seed);
    printKeyHelp();
    generateTerrain();
}

void cFractal::printKeyHelp()
{
    std::cout << "Press +/- to change number of points.\n"
              << "Press [/] to change decay.\n"
              << "Press </> to change the max displacement.\n"
              << "Press return to redraw\n\n"
              << std::flush;
}

void cFractal::printParameters()
{
    std::cout << "N: " << depth() << "," << "Decay: " << decay << ", " << "Displacement: "
              << displacement << "\n"
              << std::flush;
}

void cFractal::generateTerrain()
{
    printParameters();
    generate();
    prepareDrawing();
}

void cFractal::reshapeTerrain()
{
    printParameters();
    reshape();
    prepareDrawing();
}

// Only the sign of steps counts: it picks the word for the end that was reached.
void cFractal::printLimit(const char* name, float value, int steps)
{
    std::cout << name << " is already at its " << (steps > 0 ? "maximum" : "minimum") << ", "
              << value << "\n"
              << std::flush;
}

bool cFractal::changeDepth(int steps)
{
    int wanted = depth() + steps;
    // A step beyond either end is refused whole, not clamped, and the landscape stays as it is.
    if (wanted < minDepth || wanted > maxDepth) {
        printLimit("N", float(depth()), steps);
        return false;
    }
    setDepth(wanted);
    generateTerrain();
    return true;
}

bool cFractal::changeDecay(int steps)
{
    float wanted = steppedDecay(decay, steps);
    // An unchanged value is how steppedDecay() shows that the limit is reached, hence the exact
    // comparison of floats. Nothing is rebuilt then.
    if (wanted == decay) {
        printLimit("Decay", decay, steps);
        return false;
    }
    decay = wanted;
    reshapeTerrain();
    return true;
}

bool cFractal::changeDisplacement(int steps)
{
    float wanted = steppedDisplacement(displacement, steps);
    if (wanted == displacement) {
        printLimit("Displacement", displacement, steps);
        return false;
    }
    displacement = wanted;
    reshapeTerrain();
    return true;
}

// Everything drawn is rebuilt here, so that a frame only replays it.
void cFractal::prepareDrawing()
{
    makeBezier();
    // The reset comes before the prepareMode() calls because these skip a mode that the mesh
    // reports as ready.
    mesh.reset(*this);
    // Without level of detail both modes are built now, so switching between them needs no
    // building. With it only the current mode is built, and render() makes the other when it is
    // first shown.
    const bool everyMode = !mesh.usesLod();
    if (everyMode || bezierMode)
        prepareMode(true);
    if (everyMode || !bezierMode)
        prepareMode(false);
}

void cFractal::prepareMode(bool smooth)
{
    if (smooth && !mesh.smoothReady()) {
        mesh.prepareSmooth(*this);
        if (mesh.usesLod())
            smoothLod.build(mesh.lattice[0].position, 6, mesh.latticeSide);
    } else if (!smooth && !mesh.flatReady()) {
        mesh.prepareFlat(*this);
        if (mesh.usesLod())
            flatLod.build(&vertices[0][0].x, 4, points());
    }
}

// A landscape small enough is also loaded as one evaluator patch, where the
// driver takes its order; drawing no longer needs it (the surface is
// evaluated by bezierPatch), but it keeps GL's evaluator available to check
// against. Without a context the query leaves the limit at 0 and nothing is loaded.
void cFractal::makeBezier()
{
    if (depth() > singlePatchDepth)
        return;
    const int n = points();
    GLint maxOrder = 0;
    glGetIntegerv(GL_MAX_EVAL_ORDER, &maxOrder);
    // The patch's order equals the points per side in both directions: 17 points need order 17. A
    // larger order than the driver's limit would be a GL error.
    if (maxOrder < n)
        return;
    std::vector<GLfloat> controlPoints(size_t(n) * n * 3);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < 3; k++)
                controlPoints[size_t((i * n + j) * 3 + k)] = vertices[i][j][k];
    // u runs along j (z), v along i (x): the generated normals then point up.
    glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, 3, n, 0.0f, 1.0f, 3 * n, n, controlPoints.data());
}

void cFractal::render() { render(true); }

void cFractal::render(bool skirts)
{
    prepareMode(bezierMode);
    // bezierMode wins over wireframe: with both set the surface is drawn.
    const terrainRenderer::drawMode mode = bezierMode ? terrainRenderer::bezierSurface
                                           : wireframe ? terrainRenderer::wireOutlines
                                                       : terrainRenderer::litTriangles;
    renderer.draw({*this, mesh, flatLod, smoothLod, mode, showLod, pixelError, skirts});
}
