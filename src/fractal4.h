// cFractal: a 17 x 17 height field over -50..+50 in x and z, grown by
// recursive midpoint displacement and drawn as a Bezier surface, lit
// triangles or wire outlines over a blue sea plane.
#ifndef FRACTAL4_H
#define FRACTAL4_H

#include "vertexVector.h"

class cFractal {
public:
    static const int points = 17;      // grid points per side
    static const int depth = 4;        // recursion depth: 2^4 cells per side

    // Supplies one integer uniform over 0..32767 per call.
    typedef int (*randomSource)();

    float spacing;
    float decay;
    float displacement;
    vertexVector vertices[points][points];
    vertexVector normals[points][points][2];
    bool wireframe;
    bool bezierMode;
    randomSource nextRandom;           // std::rand reduced to 15 bits unless replaced

    cFractal();

    void initFractal();                // seeds from the time in seconds
    void initFractal(unsigned int seed);
    void generateTerrain();
    void deform(int power, int i0, int j0, float range, float factor);
    void makeNormals();
    void makeSea();
    void makeBezier();
    void render();

    static int processRandom();

private:
    float offset(float range);
    float height(int i, int j) { return vertices[i][j].y; }
    void setParameters();
    void printKeyHelp();
    void printParameters();
    void resetGrid();
    void displaceEdge(int ti, int tj, int oi, int oj, int ai, int aj, int bi, int bj, float range,
                      int iMid, int jMid);
    void setTriangleColour(const vertexVector& a, const vertexVector& b, const vertexVector& c);
    void renderSea();
    void renderBezier();
    void renderTriangles();
    void renderWire();
};

#endif
