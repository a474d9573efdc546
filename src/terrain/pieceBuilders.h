// pieceBuilders: the builders of mesh pieces from the height field or the
// Bezier surface's samples, and the vertex helpers they share with the skirts.
// The layout of every piece is described in terrainMesh.h.
#ifndef PIECEBUILDERS_H
#define PIECEBUILDERS_H

#include <cstdint>
#include <vector>

#include "heightField.h"
#include "meshPiece.h"
#include "pieceRegion.h"
#include "surfaceSamples.h"

extern const std::uint8_t seaBlue[4];
extern const std::uint8_t landGreen[4];

// Blue only where all three heights are exactly sea level.
const std::uint8_t* triangleColour(const vertexVector& a, const vertexVector& b, const vertexVector& c);
// Appends a vertex, drop below the position given.
void pushVertex(mappedVector<meshVertex>& to, const float* position, const float* normal,
                const std::uint8_t* colour, float drop = 0);
void pushVertex(mappedVector<meshVertex>& to, const vertexVector& p, const vertexVector& n,
                const std::uint8_t* colour, float drop = 0);

// The whole landscape's flat triangles, with the stored normals.
void buildFlat(const heightField& field, meshPiece& out);
// The region's flat triangles as a flat-shaded piece (sets A and B).
// At step 1 the stored normals are used, otherwise each coarse triangle's own.
void buildFlatPiece(const heightField& field, const pieceRegion& region, meshPiece& out);
// The same triangles smooth shaded (set A only), every vertex's normal up and
// colour green, for painting in the relief look.
void buildPaintedPiece(const heightField& field, const pieceRegion& region, meshPiece& out);
// The flat-shaded piece's vertices with line indices, every edge once.
void buildOutlinePiece(const heightField& field, const pieceRegion& region, meshPiece& out);
// Smooth triangles over lattice samples (side per row), with the same region meaning.
void buildSmoothPiece(const mappedVector<patchSample>& lattice, int side, const pieceRegion& region,
                      meshPiece& out);
// The same piece once only the surface's tile edges are kept: the tiles it
// covers are evaluated for it. Level-of-detail depths only.
void buildSmoothPieceFromTiles(const heightField& field, const surfaceSamples& surface,
                               const pieceRegion& region, meshPiece& out);

#endif
