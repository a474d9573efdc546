// planMarker: "you are here" in the overhead view: an arrowhead flat on the
// ground plane at the pawn's place, pointing where the pawn faces.
#ifndef PLANMARKER_H
#define PLANMARKER_H

#include "vertexVector.h"

class planMarker {
public:
    float length = 10;   // world units from the back edge to the tip

    // Draws the arrowhead on y = 0 at position's x and z, its tip towards facing
    // (a horizontal direction, any length), in flat yellow over whatever is
    // drawn already: unlit, without the depth test. GL state is left as it was.
    void render(const vertexVector& position, const vertexVector& facing) const;

    // The marker's colour, for whoever looks for it in a picture.
    static const float colour[3];
};

#endif
