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
    firstSeed = seed;
    firstOfSeed = true;
}

void cFractal::initFractal(unsigned int seed, const heightmap& file, const std::string& name,
                           float newDecay, float newDisplacement)
{
    wireframe = false;
    bezierMode = false;
    decay = newDecay;
    displacement = newDisplacement;
    std::srand(seed);
    printKeyHelp();
    setHeights(file.depth, file.heights);
    sourceName = name;
    firstOfSeed = false;
    std::cout << "Loaded " << name << ": N: " << depth() << ", heights from " << lowest() << " to "
              << highest() << "\n"
              << std::flush;
    prepareDrawing();
}

std::optional<unsigned> cFractal::knownSeed() const
{
    if (firstOfSeed)
        return firstSeed;
    return std::nullopt;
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
              << displacement;
    if (erosionPasses > 0)
        std::cout << ", Erosion: " << erosionPasses;
    std::cout << "\n" << std::flush;
}

void cFractal::generateTerrain()
{
    sourceName.clear();
    firstOfSeed = false;   // the generator has moved on from the seed
    printParameters();
    generate();
    prepareDrawing();
}

void cFractal::reshapeTerrain()
{
    if (drawnIntegers().size() != integersPerGeneration())
        firstOfSeed = false;   // nothing to replay: reshape() grows a new landscape
    sourceName.clear();
    printParameters();
    reshape();
    prepareDrawing();
}

void cFractal::printLimit(const char* name, float value, int steps)
{
    std::cout << name << " is already at its " << (steps > 0 ? "maximum" : "minimum") << ", "
              << value << "\n"
              << std::flush;
}

bool cFractal::changeDepth(int steps)
{
    int wanted = depth() + steps;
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
    return reshapeWith("Decay", decay, steppedDecay(decay, steps), steps);
}

bool cFractal::changeDisplacement(int steps)
{
    return reshapeWith("Displacement", displacement, steppedDisplacement(displacement, steps), steps);
}

bool cFractal::changeErosion(int steps)
{
    const bool changed = steps > 0 ? addErosionPass() : removeErosionPass();
    if (!changed) {
        printLimit("Erosion", float(erosionPasses), steps);
        return false;
    }
    printParameters();
    prepareDrawing();
    return true;
}

// Reshapes the landscape with parameter set to wanted, unless a limit keeps it where it is.
bool cFractal::reshapeWith(const char* name, float& parameter, float wanted, int steps)
{
    if (wanted == parameter) {
        printLimit(name, parameter, steps);
        return false;
    }
    parameter = wanted;
    reshapeTerrain();
    return true;
}

// Everything drawn is rebuilt here, so that a frame only replays it.
void cFractal::prepareDrawing()
{
    makeBezier();
    if (relief)
        look.build(*this);
    mesh.look = relief ? &look : nullptr;
    mesh.reset(*this);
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
    if (depth() > terrainMesh::singlePatchDepth)
        return;
    const int n = points();
    GLint maxOrder = 0;
    glGetIntegerv(GL_MAX_EVAL_ORDER, &maxOrder);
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

void cFractal::setRelief(bool on)
{
    relief = on;
    if (!on)
        look = reliefLook();   // its grids are not needed while plain
    prepareDrawing();
}

void cFractal::render() { render(true); }

void cFractal::render(bool skirts)
{
    prepareMode(bezierMode);
    const terrainRenderer::drawMode mode = bezierMode ? terrainRenderer::bezierSurface
                                           : wireframe ? terrainRenderer::wireOutlines
                                                       : terrainRenderer::litTriangles;
    terrainRenderer::scene s{*this, mesh, flatLod, smoothLod, mode, showLod, pixelError, skirts};
    s.relief = relief;
    renderer.draw(s);
}
