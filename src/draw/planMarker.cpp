// planMarker: the pawn's place and heading, drawn over the plan view.
#include "planMarker.h"

#include <GL/gl.h>

#include <cmath>

const float planMarker::colour[3] = {1, 1, 0};

void planMarker::render(const vertexVector& position, const vertexVector& facing) const
{
    float norm = std::sqrt(facing.x * facing.x + facing.z * facing.z);
    if (norm == 0)
        return;
    // Unit forward and sideways directions in the ground plane.
    float fx = facing.x / norm, fz = facing.z / norm;
    float sx = fz, sz = -fx;
    float tipAhead = length * 0.65f, backBehind = length * 0.35f, halfWidth = length * 0.4f;

    // Over the landscape whatever its height, in one flat colour.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glColor3fv(colour);
        glBegin(GL_TRIANGLES);
            glVertex3f(position.x + fx * tipAhead, 0, position.z + fz * tipAhead);
            glVertex3f(position.x - fx * backBehind + sx * halfWidth, 0,
                       position.z - fz * backBehind + sz * halfWidth);
            glVertex3f(position.x - fx * backBehind - sx * halfWidth, 0,
                       position.z - fz * backBehind - sz * halfWidth);
        glEnd();
    glPopAttrib();
}
