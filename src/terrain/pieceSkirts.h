// pieceSkirts: the skirts that hang below a level-of-detail piece's sides,
// so that pieces of different resolution leave no gap between them.
#ifndef PIECESKIRTS_H
#define PIECESKIRTS_H

#include "heightField.h"
#include "meshPiece.h"
#include "pieceRegion.h"
#include "reliefLook.h"
#include "surfaceSamples.h"

// Which sides of a region get a skirt: bits for i = first, i = last, j = first, j = last.
enum skirtSides { skirtLowI = 1, skirtHighI = 2, skirtLowJ = 4, skirtHighJ = 8 };

// The skirts a level-of-detail piece of that region (flat or smooth) needs on the given
// sides: each side's points as the piece has them, then their feet
// skirtDepth lower, appended to out's vertices and triangles. Flat skirts end
// each triangle in a foot with its segment's colour and an upward normal;
// smooth ones copy the surface samples' normals. With a look, points and feet
// take their point's relief colour (and smooth normal, for flat pieces), as
// the look's pieces do.
void appendSkirts(const heightField& field, const surfaceSamples& surface, const reliefLook* look,
                  const pieceRegion& region, int skirts, float skirtDepth, meshPiece& out);

#endif
