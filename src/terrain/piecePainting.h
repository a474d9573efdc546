// piecePainting: gives mesh pieces and skirts the relief look's colours and
// smooth normals. The mesh side knows the look, not the other way round.
#ifndef PIECEPAINTING_H
#define PIECEPAINTING_H

#include <cstddef>

#include "meshPiece.h"
#include "reliefLook.h"

// Gives a piece the mesh built from the look's field its relief colours:
// vertices standing on grid points take their point's colour, and its smooth
// normal unless keepNormals; others (the single patch's samples) a colour from
// their own height and normal.
void paintPiece(const reliefLook& look, meshPiece& piece, bool gridPoints, bool keepNormals);

// The relief look of one side's skirt, whose n + 1 points, grid points
// (gi + di * t, gj + dj * t), start at vertex first and their feet follow:
// each point and its foot take the point's colour, and its smooth normal
// unless the piece keeps its own (the Bezier surface's).
void paintSkirtSide(const reliefLook& look, int gi, int gj, int di, int dj, int n, bool keepNormals,
                    std::size_t first, meshPiece& out);

#endif
