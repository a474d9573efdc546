// The landscape drawn the way the viewer drew it before its drawing was
// prepared once per landscape: immediate mode, GL's own evaluator for the
// Bezier surface. A copy on purpose, apart from src/: an independent
// reference the prepared drawing must match, so a fault in the shared code
// cannot hide by being in both.
#ifndef TESTS_DIRECTDRAWING_H
#define TESTS_DIRECTDRAWING_H

#include <GL/gl.h>

#include <vector>

#include "heightField.h"

namespace directDrawing {

inline void sea()
{
    glColor3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-50, 0, -50);
    glVertex3f(-50, 0, 50);
    glVertex3f(50, 0, 50);
    glVertex3f(50, 0, -50);
    glEnd();
}

inline void triangleColour(const vertexVector& a, const vertexVector& b, const vertexVector& c)
{
    if (a.y == 0 && b.y == 0 && c.y == 0)
        glColor3f(0, 0, 1);
    else
        glColor3f(0, 1, 0);
}

// The whole grid as one patch of order points(), for depth <= 4.
inline void loadPatch(const heightField& field)
{
    const int n = field.points();
    std::vector<GLfloat> controlPoints(size_t(n) * n * 3);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < 3; k++)
                controlPoints[size_t((i * n + j) * 3 + k)] = (&field.vertices[i][j].x)[k];
    glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, 3, n, 0.0f, 1.0f, 3 * n, n, controlPoints.data());
}

// The 16 x 16-cell tile whose first grid point is (i0, j0), strides from the grid.
inline void loadTile(const heightField& field, int i0, int j0)
{
    glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, 4, 17, 0.0f, 1.0f, 4 * field.points(), 17,
            &field.vertices[i0][j0].x);
}

inline void bezier(const heightField& field)
{
    sea();
    loadPatch(field);
    const int steps = 30;
    glMapGrid2f(steps, 0.0f, 1.0f, steps, 0.0f, 1.0f);
    glEnable(GL_AUTO_NORMAL);
        glColor3f(0, 1, 0);
        glEvalMesh2(GL_FILL, 0, steps, 0, steps);
    glDisable(GL_AUTO_NORMAL);
}

inline void triangles(heightField& field)
{
    sea();
    const int last = field.cells();
    for (int i = 0; i < last; i++)
        for (int j = 0; j < last; j++) {
            vertexVector& a = field.vertices[i][j];
            vertexVector& b = field.vertices[i + 1][j];
            vertexVector& c = field.vertices[i][j + 1];
            vertexVector& d = field.vertices[i + 1][j + 1];
            glBegin(GL_TRIANGLES);
            triangleColour(a, b, c);
            glNormal3fv(field.normals[i][j][0].getfv());
            glVertex3fv(a.getfv());
            glVertex3fv(b.getfv());
            glVertex3fv(c.getfv());
            triangleColour(d, c, b);
            glNormal3fv(field.normals[i][j][1].getfv());
            glVertex3fv(d.getfv());
            glVertex3fv(c.getfv());
            glVertex3fv(b.getfv());
            glEnd();
        }
}

inline void wire(heightField& field)
{
    sea();
    const int last = field.cells();
    for (int i = 0; i < last; i++)
        for (int j = 0; j < last; j++) {
            vertexVector& a = field.vertices[i][j];
            vertexVector& b = field.vertices[i + 1][j];
            vertexVector& c = field.vertices[i][j + 1];
            vertexVector& d = field.vertices[i + 1][j + 1];
            GLboolean lit = GL_FALSE;
            glGetBooleanv(GL_LIGHTING, &lit);
            glDisable(GL_LIGHTING);
                glBegin(GL_LINE_STRIP);
                triangleColour(a, b, c);
                glVertex3fv(a.getfv());
                glVertex3fv(b.getfv());
                glVertex3fv(c.getfv());
                glVertex3fv(a.getfv());
                glEnd();
                glBegin(GL_LINE_STRIP);
                triangleColour(d, c, b);
                glVertex3fv(d.getfv());
                glVertex3fv(c.getfv());
                glVertex3fv(b.getfv());
                glVertex3fv(d.getfv());
                glEnd();
            if (lit)
                glEnable(GL_LIGHTING);
        }
}

}

#endif
