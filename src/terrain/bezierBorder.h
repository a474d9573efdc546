// bezierBorder: the Bezier surface's normals on the border of an endless
// world's tile, the same on both sides of it. Each tile's own patch gives a
// border sample the normal of its own side (its cross-border slope from the
// row of points inside it), so two tiles meet with a seam in the light. Here
// every border sample takes the normal of the mean of the two patches that
// meet there: the slope along the border from the border's points (a mean
// of the two patches at a patch's end), the slope across it from the rows
// one step to either side. Worked out from the same points in the same
// order, in coordinates relative to the border, it has the same bits in
// both tiles of one level. No GL.
#ifndef BEZIERBORDER_H
#define BEZIERBORDER_H

#include <functional>

#include "surfaceSamples.h"

// Sets the normals of the surface's border samples (its lattice whole) of a
// tile of `cells` cells a side, `spacing` apart: height(i, j) gives the
// height of grid point (i, j), i and j from -1 to cells + 1 (the points
// beyond the border are the neighbouring tiles').
void matchBorderNormals(surfaceSamples& surface, int cells, float spacing,
                        const std::function<float(int i, int j)>& height);

#endif
