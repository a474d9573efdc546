#include "fractal4.h"

#include <GL/gl.h>

#include <cstdlib>
#include <ctime>
#include <iostream>

namespace {
const float gridOrigin = 50.0f;   // the grid spans -50..+50 whatever the spacing
const int last = cFractal::points - 1;

// Brings an outer-point index that left the grid back in, with period 17.
int wrap(int index)
{
    if (index > last)
        return index - cFractal::points;
    if (index < 0)
        return index + cFractal::points;
    return index;
}
}

cFractal::cFractal() : nextRandom(processRandom) {}

int cFractal::processRandom()
{
    // Keep 15 bits so the offsets have the same 32768 steps on every platform.
    return std::rand() & 0x7FFF;
}

void cFractal::initFractal() { initFractal(unsigned(std::time(nullptr))); }

void cFractal::initFractal(unsigned int seed)
{
    wireframe = false;
    bezierMode = false;
    setParameters();
    std::srand(seed);
    printKeyHelp();
    generateTerrain();
}

void cFractal::setParameters()
{
    decay = 0.5f;
    displacement = 100.0f;
    spacing = 6.25f;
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
    std::cout << "N: " << depth << "," << "Decay: " << decay << ", " << "Displacement: "
              << displacement << "\n"
              << std::flush;
}

void cFractal::generateTerrain()
{
    resetGrid();
    printParameters();
    deform(depth, 0, 0, displacement, decay);
    makeNormals();
    makeBezier();
}

void cFractal::resetGrid()
{
    for (int i = 0; i < points; i++)
        for (int j = 0; j < points; j++) {
            vertices[i][j].x = i * spacing - gridOrigin;
            vertices[i][j].y = 0;
            vertices[i][j].z = j * spacing - gridOrigin;
        }
}

float cFractal::offset(float range)
{
    int r = nextRandom();
    return (r / 32767.0f) * range - range * 0.5f;
}

void cFractal::deform(int power, int i0, int j0, float range, float factor)
{
    if (power == 0)
        return;
    range = range * factor;   // the decay applies before this level's offsets

    int iEnd = i0 + (1 << power);
    int jEnd = j0 + (1 << power);
    int iMid = (i0 + iEnd) / 2;
    int jMid = (j0 + jEnd) / 2;
    int half = iMid - i0;

    float corners = height(i0, j0) + height(i0, jEnd) + height(iEnd, j0) + height(iEnd, jEnd);
    vertices[iMid][jMid].y = corners / 4 + offset(range);

    displaceEdge(iMid, jEnd, iMid, wrap(jEnd + half), i0, jEnd, iEnd, jEnd, range, iMid, jMid);
    displaceEdge(iMid, j0, iMid, wrap(j0 - half), i0, j0, iEnd, j0, range, iMid, jMid);
    displaceEdge(i0, jMid, wrap(i0 - half), jMid, i0, jEnd, i0, j0, range, iMid, jMid);
    displaceEdge(iEnd, jMid, wrap(iEnd + half), jMid, iEnd, jEnd, iEnd, j0, range, iMid, jMid);

    deform(power - 1, i0, j0, range, factor);
    deform(power - 1, iMid, j0, range, factor);
    deform(power - 1, i0, jMid, range, factor);
    deform(power - 1, iMid, jMid, range, factor);
}

// Edge midpoint (ti, tj): the mean of its old height and a fresh estimate from
// the outer point (oi, oj), the centre and the edge's corners (ai, aj), (bi, bj).
void cFractal::displaceEdge(int ti, int tj, int oi, int oj, int ai, int aj, int bi, int bj,
                            float range, int iMid, int jMid)
{
    float d = offset(range);
    float estimate = (height(oi, oj) + height(iMid, jMid) + height(ai, aj) + height(bi, bj)) / 4 + d;
    vertices[ti][tj].y = (estimate + height(ti, tj)) / 2;
}

void cFractal::makeNormals()
{
    for (int i = 0; i < last; i++)
        for (int j = 0; j < last; j++) {
            normals[i][j][0].normal(vertices[i][j], vertices[i + 1][j], vertices[i][j + 1]);
            normals[i][j][1].normal(vertices[i + 1][j + 1], vertices[i][j + 1], vertices[i + 1][j]);
        }
}

void cFractal::makeSea()
{
    for (int i = 0; i < points; i++)
        for (int j = 0; j < points; j++)
            if (vertices[i][j].y < 0)
                vertices[i][j].y = 0;
}

void cFractal::makeBezier()
{
    GLfloat controlPoints[points * points * 3];
    for (int i = 0; i < points; i++)
        for (int j = 0; j < points; j++)
            for (int k = 0; k < 3; k++)
                controlPoints[(i * points + j) * 3 + k] = vertices[i][j][k];
    // u runs along j (z), v along i (x): the generated normals then point up.
    glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, 3, points, 0.0f, 1.0f, 3 * points, points,
            controlPoints);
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
    const int steps = 30;
    glMapGrid2f(steps, 0.0f, 1.0f, steps, 0.0f, 1.0f);
    glEnable(GL_AUTO_NORMAL);
        glColor3f(0, 1, 0);
        glEvalMesh2(GL_FILL, 0, steps, 0, steps);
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
