// tileSkirt: a wall hung below the border of one tile of an endless world,
// so that two tiles drawn at different resolutions (or levels of detail)
// leave no gap where they meet: through a crack one sees the wall, coloured
// and lit as the land above it. Its top is the border as drawn: every point
// for a tile drawn whole, the corners of the border's leaves for one drawn
// by its level of detail (a chord over a hollow stands above the points
// under it, and a wall hung from those would leave the gap above it open).
// Built without GL.
#ifndef TILESKIRT_H
#define TILESKIRT_H

#include <vector>

#include "blockLevels.h"
#include "heightField.h"
#include "meshPiece.h"
#include "restrictedQuadtree.h"
#include "surfaceSamples.h"

class reliefLook;

struct tileSkirt {
    // Four vertices per border segment, a quad: the segment's two top
    // points, then the same two `depth` lower, in reverse order. Each
    // vertex carries its border point's normal and colour (look's colour
    // of the point, or the plain land's green without a look).
    mappedVector<meshVertex> quads;

    // Under the grid heights (flat pieces and outlines); the look's normals
    // when there is one.
    static tileSkirt underGrid(const heightField& field, float depth, const reliefLook* look);
    // Under the Bezier surface's border samples (the smooth pieces).
    static tileSkirt underSurface(const surfaceSamples& surface, float depth, const reliefLook* look);
    // The same under the border as the level of detail draws it under the
    // frame's levels: tree's leaves on the border, corner to corner, over the
    // grid heights or over the surface's samples (tree built over either).
    static tileSkirt underLeaves(const restrictedQuadtree& tree, const blockLevels& levels, const heightField& field,
                                 float depth, const reliefLook* look);
    static tileSkirt underLeaves(const restrictedQuadtree& tree, const blockLevels& levels,
                                 const surfaceSamples& surface, float depth, const reliefLook* look);
    // The border points those leaves end at, side by side: low i, high i,
    // low j, high j, each in increasing order from the side's first corner.
    static std::vector<std::vector<int>> drawnBorder(const restrictedQuadtree& tree, const blockLevels& levels);
    // The same for a square of n x n points drawn whole: every point.
    static std::vector<std::vector<int>> wholeBorder(int n);
    // How far a tile's skirt hangs: its whole height range, and at least a unit.
    static float depthFor(const heightField& field);
};

#endif
