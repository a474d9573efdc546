// tileSkirt: a wall hung below the border of one tile of an endless world,
// so that two tiles drawn at different resolutions (or levels of detail)
// leave no gap where they meet: through a crack one sees the wall, coloured
// and lit as the land above it. Built without GL, beside the view.
#ifndef TILESKIRT_H
#define TILESKIRT_H

#include <vector>

#include "heightField.h"
#include "meshPiece.h"
#include "surfaceSamples.h"

class reliefLook;

struct tileSkirt {
    // Four vertices per border segment, a quad: the segment's two top
    // points, then the same two `depth` lower, in reverse order. Each
    // vertex carries its border point's normal and colour (look's colour
    // of the point, or the plain land's green without a look).
    std::vector<meshVertex> quads;

    // Under the grid heights (flat pieces and outlines); the look's normals
    // when there is one.
    static tileSkirt underGrid(const heightField& field, float depth, const reliefLook* look);
    // Under the Bezier surface's border samples (the smooth pieces).
    static tileSkirt underSurface(const surfaceSamples& surface, float depth, const reliefLook* look);
    // How far a tile's skirt hangs: its whole height range, and at least a unit.
    static float depthFor(const heightField& field);
};

#endif
