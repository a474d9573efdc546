/*
 * render() passes the light's switch, colour and position to GL, then draws the marker with
 * lighting off and turns lighting back on only if it was on before.
 */
#include "light.h"

#include <GL/gl.h>

light::light() : lightId(0), enabled(false) {}

light::light(unsigned int lightId, vertexVector position, vertexVector motion,
             vertexVector colour, bool enabled)
    : lightId(lightId), position(position), motion(motion), colour(colour), enabled(enabled)
{
}

void light::toggle() { enabled = !enabled; }

void light::setLightState()
{
    if (enabled)
        glEnable(lightId);
    else
        glDisable(lightId);
}

void light::render()
{
    setLightState();
    glLightfv(lightId, GL_DIFFUSE, colour.getfv());
    glLightfv(lightId, GL_POSITION, position.getfv());

    // Read before lighting is turned off, because the marker's colour depends on it: with lighting
    // off the marker is grey, even if this light is enabled.
    GLboolean lit = GL_FALSE;
    glGetBooleanv(GL_LIGHTING, &lit);
    glDisable(GL_LIGHTING);   // the marker shows a flat colour
        renderMarker(lit);
    if (lit)
        glEnable(GL_LIGHTING);
}

void light::renderMarker(bool lit)
{
    if (lit && enabled)
        glColor3fv(colour.getfv());
    else
        glColor3f(0.1f, 0.1f, 0.1f);
    glPointSize(5);
    glBegin(GL_POINTS);
    glVertex3fv(position.getfv());
    glEnd();
    glPointSize(1);   // set to 1, not restored: nothing else draws points sized otherwise
}
