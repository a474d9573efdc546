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
              << displacement << "\n"
              << std::flush;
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

void cFractal::prepareDrawing() { makeBezier(); }

// A landscape small enough is one patch through all its points; a larger one
// is loaded tile by tile when drawn, since GL limits the evaluator's order.
void cFractal::makeBezier()
{
    if (depth() > singlePatchDepth)
        return;
    const int n = points();
    std::vector<GLfloat> controlPoints(size_t(n) * n * 3);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < 3; k++)
                controlPoints[size_t((i * n + j) * 3 + k)] = vertices[i][j][k];
    // u runs along j (z), v along i (x): the generated normals then point up.
    glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, 3, n, 0.0f, 1.0f, 3 * n, n, controlPoints.data());
}

void cFractal::render()
{
    renderSea();
    if (bezierMode)
        renderBezier();
    else if (wireframe)
        renderWire();
    else
        renderTriangles();
}

void cFractal::renderSea()
{
    glColor3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-50, 0, -50);
    glVertex3f(-50, 0, 50);
    glVertex3f(50, 0, 50);
    glVertex3f(50, 0, -50);
    glEnd();
}

void cFractal::renderBezier()
{
    if (depth() > singlePatchDepth) {
        renderBezierTiles();
        return;
    }
    const int steps = 30;
    glMapGrid2f(steps, 0.0f, 1.0f, steps, 0.0f, 1.0f);
    glEnable(GL_AUTO_NORMAL);
        glColor3f(0, 1, 0);
        glEvalMesh2(GL_FILL, 0, steps, 0, steps);
    glDisable(GL_AUTO_NORMAL);
}

// One order-17 patch per 16 x 16-cell block, neighbours sharing their edge
// points, each sampled once per grid cell.
void cFractal::renderBezierTiles()
{
    const int order = patchCells + 1;
    const int tiles = cells() / patchCells;
    const GLint jStride = 4;                 // floats from one vertexVector to the next j
    const GLint iStride = 4 * points();      // ... to the next i
    glMapGrid2f(patchCells, 0.0f, 1.0f, patchCells, 0.0f, 1.0f);
    glEnable(GL_AUTO_NORMAL);
        glColor3f(0, 1, 0);
        for (int ti = 0; ti < tiles; ti++)
            for (int tj = 0; tj < tiles; tj++) {
                const float* first = &vertices[ti * patchCells][tj * patchCells].x;
                glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, jStride, order, 0.0f, 1.0f, iStride, order,
                        first);
                glEvalMesh2(GL_FILL, 0, patchCells, 0, patchCells);
            }
    glDisable(GL_AUTO_NORMAL);
}

// Blue where all three heights are exactly sea level, green otherwise.
void cFractal::setTriangleColour(const vertexVector& a, const vertexVector& b,
                                 const vertexVector& c)
{
    if (a.y == 0 && b.y == 0 && c.y == 0)
        glColor3f(0, 0, 1);
    else
        glColor3f(0, 1, 0);
}

void cFractal::renderTriangles()
{
    const int last = cells();
    for (int i = 0; i < last; i++)
        for (int j = 0; j < last; j++) {
            vertexVector& a = vertices[i][j];
            vertexVector& b = vertices[i + 1][j];
            vertexVector& c = vertices[i][j + 1];
            vertexVector& d = vertices[i + 1][j + 1];
            glBegin(GL_TRIANGLES);
            setTriangleColour(a, b, c);
            glNormal3fv(normals[i][j][0].getfv());
            glVertex3fv(a.getfv());
            glVertex3fv(b.getfv());
            glVertex3fv(c.getfv());
            setTriangleColour(d, c, b);
            glNormal3fv(normals[i][j][1].getfv());
            glVertex3fv(d.getfv());
            glVertex3fv(c.getfv());
            glVertex3fv(b.getfv());
            glEnd();
        }
}

void cFractal::renderWire()
{
    const int last = cells();
    for (int i = 0; i < last; i++)
        for (int j = 0; j < last; j++) {
            vertexVector& a = vertices[i][j];
            vertexVector& b = vertices[i + 1][j];
            vertexVector& c = vertices[i][j + 1];
            vertexVector& d = vertices[i + 1][j + 1];
            GLboolean lit = GL_FALSE;
            glGetBooleanv(GL_LIGHTING, &lit);
            glDisable(GL_LIGHTING);   // outlines show flat colours
                glBegin(GL_LINE_STRIP);
                setTriangleColour(a, b, c);
                glVertex3fv(a.getfv());
                glVertex3fv(b.getfv());
                glVertex3fv(c.getfv());
                glVertex3fv(a.getfv());
                glEnd();
                glBegin(GL_LINE_STRIP);
                setTriangleColour(d, c, b);
                glVertex3fv(d.getfv());
                glVertex3fv(c.getfv());
                glVertex3fv(b.getfv());
                glVertex3fv(d.getfv());
                glEnd();
            if (lit)
                glEnable(GL_LIGHTING);
        }
}
