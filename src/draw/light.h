// light: drives one fixed-function GL light and draws a 5-pixel marker point
// where it stands, in its own colour while lit and on, grey otherwise.
#ifndef LIGHT_H
#define LIGHT_H

#include "vertexVector.h"

class light {
public:
    unsigned int lightId;     // GL_LIGHT0, GL_LIGHT1, ...
    vertexVector position;    // w = 1 makes it positional
    vertexVector motion;      // added to position once per frame by the application
    vertexVector colour;      // diffuse (r, g, b, a)
    bool enabled;

    light();
    light(unsigned int lightId, vertexVector position, vertexVector motion, vertexVector colour,
          bool enabled);

    void toggle();
    void setLightState();
    // Needs the view transform on the modelview matrix: the position is set in world space.
    void render();

private:
    void renderMarker(bool lit);
};

#endif
