/*
 * Draws four simple shapes with fixed-function GL. The cube, ground and triangle each compile
 * their geometry once in an init method, which needs a current GL context and must run before
 * render, since render just replays the stored list. The grid has no list: it sends its lines on
 * every render, so a change to size or visible shows in the next one.
 */
#include "shape.h"

#include <GL/gl.h>

// List name 0 is never handed out by glGenLists, so calling it before an init method has run draws
// nothing.
shape::shape() : displayList(0), size(1.0f), visible(true) {}

shape::~shape() {}

void shape::resize(float newSize) { size = newSize; }

// ---- cube ----

void cCube::render() { glCallList(displayList); }

cCube::~cCube() {}

void cCube::initCube()
{
    vertexVector corners[8] = {
        {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
        {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1},
    };
    vertexVector faceNormals[6] = {
        {0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0},
    };
    // Counter-clockwise seen from outside, so every face is a front face.
    const int faces[6][4] = {
        {4, 7, 6, 5}, {0, 1, 2, 3}, {0, 4, 5, 1}, {2, 6, 7, 3}, {1, 5, 6, 2}, {0, 3, 7, 4},
    };

    displayList = glGenLists(1);
    // Compiling copies the vertex values into the list, so the local arrays may go once this
    // returns.
    glNewList(displayList, GL_COMPILE);
        glBegin(GL_QUADS);
        for (int f = 0; f < 6; f++) {
            glNormal3fv(faceNormals[f].getfv());
            for (int k = 0; k < 4; k++)
                glVertex3fv(corners[faces[f][k]].getfv());
        }
        glEnd();
    glEndList();
}

// ---- ground ----

void cGround::render() { glCallList(displayList); }

cGround::~cGround() {}

void cGround::initGround()
{
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat black[4] = {0, 0, 0, 1};
    const int half = 100, step = 10;

    displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
        // Both material and current colour are set because lighting decides which one shows:
        // without colour material, the lit field is white with black points, the unlit one black
        // with white points.
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
        glBegin(GL_QUADS);
        glColor3f(0, 0, 0);
        glNormal3f(0, 1, 0);
        for (int x = -half; x < half; x += step)
            for (int z = -half; z < half; z += step) {
                glVertex3f(float(x), 0, float(z));
                glVertex3f(float(x), 0, float(z + step));
                glVertex3f(float(x + step), 0, float(z + step));
                glVertex3f(float(x + step), 0, float(z));
            }
        glEnd();

        glColor3f(1, 1, 1);
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, black);
        glBegin(GL_POINTS);
        // Inclusive bounds, unlike the quads' loops: 21 x 21 points close the far edges of 20 x 20
        // quads.
        for (int x = -half; x <= half; x += step)
            for (int z = -half; z <= half; z += step)
                glVertex3f(float(x), 0, float(z));
        glEnd();
    glEndList();
}

// ---- triangle ----

void cTriangle::render() { glCallList(displayList); }

cTriangle::~cTriangle() {}

void cTriangle::initTriangle()
{
    displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
        // Matches the winding below, which is counter-clockwise seen from negative z.
        glNormal3f(0, 0, -1);
        glBegin(GL_TRIANGLES);
        glVertex3f(0, 0, 0);
        glVertex3f(-50, 0, 0);
        glVertex3f(0, 50, 0);
        glEnd();
    glEndList();
}

// ---- grid ----

cGrid::cGrid() { size = 10.0f; }

cGrid::~cGrid() {}

void cGrid::render()
{
    if (!visible)
        return;
    const int divisions = 5;
    vertexVector red(1, 0, 0), green(0, 1, 0), grey(0.1f, 0.1f, 0.1f);

    // Remembered so that lighting is turned back on only if the caller had it on.
    GLboolean lit = GL_FALSE;
    glGetBooleanv(GL_LIGHTING, &lit);
    glPushMatrix();
        glDisable(GL_LIGHTING);   // lines show their flat colours
        glNormal3f(0, 1, 0);
        glBegin(GL_LINES);
        for (int i = -divisions; i <= divisions; i++) {
            // The product is a float, so nothing is truncated: at size 10, i = -5 to 5 gives lines
            // from -10 to 10, 2 apart.
            float t = i * size / divisions;
            glColor3fv(i == 0 ? red.getfv() : grey.getfv());
            glVertex3f(-size, 0, t);
            glVertex3f(size, 0, t);
        }
        for (int i = -divisions; i <= divisions; i++) {
            float t = i * size / divisions;
            glColor3fv(i == 0 ? green.getfv() : grey.getfv());
            glVertex3f(t, 0, -size);
            glVertex3f(t, 0, size);
        }
        glEnd();
        if (lit)
            glEnable(GL_LIGHTING);
    glPopMatrix();
}
