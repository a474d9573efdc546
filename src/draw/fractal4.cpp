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
    showFile(seed, file, name, newDecay, newDisplacement);
    std::cout << "Loaded " << name << ": N: " << depth() << ", heights from " << lowest() << " to "
              << highest() << "\n"
              << std::flush;
    prepareDrawing();
}

void cFractal::initFractal(unsigned int seed, const heightmap& file, const std::string& name,
                           const std::string& summary, long filledPoints, float newDecay,
                           float newDisplacement)
{
    showFile(seed, file, name, newDecay, newDisplacement);
    sourceSummary = summary;
    std::cout << "Loaded " << name << ": " << summary << ", " << filledPoints
              << " no-data points filled, N: " << depth() << "\n"
              << std::flush;
    prepareDrawing();
}

// The file's heights in place of a generated landscape, before its line.
void cFractal::showFile(unsigned int seed, const heightmap& file, const std::string& name,
                        float newDecay, float newDisplacement)
{
    wireframe = false;
    bezierMode = false;
    decay = newDecay;
    displacement = newDisplacement;
    std::srand(seed);
    printKeyHelp();
    setHeights(file.depth, file.heights);
    fileHeights = file.heights;
    fileDisplacement = displacement;
    sourceName = name;
    sourceSummary.clear();
    firstOfSeed = false;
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
    std::vector<float>().swap(fileHeights);   // = {} would keep its memory
    sourceSummary.clear();
    firstOfSeed = false;   // the generator has moved on from the seed
    printParameters();
    generate();
    prepareDrawing();
}

void cFractal::reshapeTerrain()
{
    if (!replayable())
        firstOfSeed = false;   // nothing to replay: reshape() grows a new landscape
    sourceName.clear();
    sourceSummary.clear();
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
    if (!sourceName.empty()) {
        std::cout << "Decay applies to grown landscapes only: press Return to grow one\n" << std::flush;
        return false;
    }
    return reshapeWith("Decay", decay, steppedDecay(decay, steps), steps);
}

bool cFractal::changeDisplacement(int steps)
{
    return reshapeWith("Displacement", displacement, steppedDisplacement(displacement, steps), steps);
}

void cFractal::switchGenerator()
{
    generator = generator == midpoint ? diamondSquare : midpoint;
    std::cout << "Generator: " << generatorName(generator) << "\n" << std::flush;
    generateTerrain();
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
    if (!sourceName.empty())
        scaleLoadedHeights();
    else
        reshapeTerrain();
    return true;
}

// The file's landscape at the current displacement; at a displacement of 0
// when loaded there is nothing to scale from, so it stays as loaded.
void cFractal::scaleLoadedHeights()
{
    printParameters();
    const float factor = fileDisplacement > 0 ? displacement / fileDisplacement : 1.0f;
    std::vector<float> scaled(fileHeights);
    for (float& h : scaled)
        h *= factor;
    setHeights(depth(), scaled);
    prepareDrawing();
}

// Everything drawn is rebuilt here, so that a frame only replays it.
void cFractal::prepareDrawing()
{
    makeBezier();
    drawing.prepare(*this, mode());
}

// A landscape small enough is also loaded as one evaluator patch, where the
// driver takes its order; drawing no longer needs it (the surface is
// evaluated by bezierPatch), but it keeps GL's evaluator available to check
// against. Without a context the query leaves the limit at 0 and nothing is loaded.
void cFractal::makeBezier()
{
    if (depth() > surfaceSamples::singlePatchDepth)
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
    drawing.relief = on;
    prepareDrawing();
}

void cFractal::render() { render(true); }

terrainRenderer::drawMode cFractal::mode() const
{
    return bezierMode ? terrainRenderer::bezierSurface
           : wireframe ? terrainRenderer::wireOutlines
                       : terrainRenderer::litTriangles;
}

void cFractal::render(bool skirts) { drawing.draw(*this, mode(), skirts); }
