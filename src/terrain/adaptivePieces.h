// adaptivePieces: the builders of adaptive level-of-detail pieces, whose
// triangles are a restricted quadtree's leaves (restrictedQuadtree.h), from
// the height field or the Bezier surface's samples. No GL.
#ifndef ADAPTIVEPIECES_H
#define ADAPTIVEPIECES_H

#include <vector>

#include "heightField.h"
#include "meshPiece.h"
#include "restrictedQuadtree.h"
#include "surfaceSamples.h"

using quadtreeLeaves = std::vector<restrictedQuadtree::leaf>;

// Flat triangles, three vertices each carrying the triangle's normal and
// colour (blue only where all three points are at sea level), drawn as arrays.
void buildAdaptiveFlat(const heightField& field, const restrictedQuadtree& tree, const quadtreeLeaves& leaves,
                       meshPiece& out);
// The same triangles on one vertex per point, each with an up normal and
// green, for painting in the relief look.
void buildAdaptivePainted(const heightField& field, const restrictedQuadtree& tree, const quadtreeLeaves& leaves,
                          meshPiece& out);
// The flat triangles' vertices with line indices, every edge of the piece once.
void buildAdaptiveOutline(const heightField& field, const restrictedQuadtree& tree, const quadtreeLeaves& leaves,
                          meshPiece& out);
// Smooth triangles over the surface's samples at the same points, one vertex
// per point; once only tile edges are kept, the tiles needed are evaluated.
void buildAdaptiveSmooth(const heightField& field, const surfaceSamples& surface, const restrictedQuadtree& tree,
                         const quadtreeLeaves& leaves, meshPiece& out);

#endif
