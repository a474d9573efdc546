// idealQuadtree: the fewest triangles any quadtree of the grid could draw
// within a bound in pixels, for measuring the level of detail against: every
// square is two triangles (split as the grid's cells are) where no grid point
// of it is more than the bound away on screen from where they put it, and
// is split into its four quarters elsewhere; squares wholly out of view are
// left out. It measures each point where it projects, not by a box's worst
// case, needs no joins between squares of different sizes (its pieces may
// crack) and costs nothing per draw. Joined without cracks, the same squares
// take one triangle more for each corner of a smaller neighbour on their
// sides (joinedTriangles). No GL.
#ifndef IDEALQUADTREE_H
#define IDEALQUADTREE_H

#include <cstddef>
#include <vector>

#include "lodCamera.h"

struct idealSquare {
    int i0, j0, size;
};

// The squares for a lattice of side points, point (i, j) (x, y, z) at
// byteStride bytes times (i * side + j) from positions.
std::vector<idealSquare> idealSquares(const float* positions, std::size_t byteStride, int side,
                                      const lodCamera& camera, double bound);
inline std::size_t idealTriangles(const std::vector<idealSquare>& squares) { return 2 * squares.size(); }
// The triangles the squares need with no T-junction: each square a fan of
// its corners and the other squares' corners on its sides, n - 2 triangles
// for n points around it.
std::size_t joinedTriangles(const std::vector<idealSquare>& squares, int side);

#endif
