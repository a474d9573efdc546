// surfaceSamples: the landscape's Bezier surface sampled once per landscape:
// the whole lattice, or, once the pieces in view are built, only the samples
// on tile edges (those skirts hang from). No GL.
//
// Each patch spans patchCells cells a side, tileCells unless set: an endless
// world's tile grown coarser than the world's depth takes patches that span
// the same land as its patches at that depth (patchCellsAt), over fewer
// points. Patches over more land would smooth its ridges over more land, and
// the tile would stand away from the surface at full depth by far more than
// its grid from the full grid (2.6 against 0.96 units a level coarser).
#ifndef SURFACESAMPLES_H
#define SURFACESAMPLES_H

#include <cstddef>
#include <vector>

#include "bezierPatch.h"
#include "heightField.h"
#include "mappedAllocator.h"

class surfaceSamples {
public:
    static const int bezierSteps = 30;   // single-patch lattice: 31 x 31 samples
    // The largest landscape sampled as one Bezier patch; larger ones are tiled.
    static const int singlePatchDepth = 4;
    static const int tileCells = 16;     // cells per side of one tile
    // Cells a side of each patch: tileCells, or a power of two below it that
    // divides a tile.
    int patchCells = tileCells;
    // The patch cells of an endless tile at that level, in a world of that
    // depth: tileCells at the world's depth, half as many each level coarser,
    // at least one (a bilinear patch through the cell's corners).
    static int patchCellsAt(int level, int worldDepth);

    // The evaluated surface: side^2 samples, [a * side + b], until
    // keepTileEdgesOnly() (then empty, side kept).
    mappedVector<patchSample> lattice;
    int side = 0;

    // Samples the field's Bezier surface: one patch through all points when
    // the field is at most patchCells cells a side (at patchCells = tileCells,
    // depth <= singlePatchDepth) on a 31 x 31 lattice, else one patch per
    // patchCells x patchCells block sampled at every grid point.
    static void evaluate(const heightField& field, mappedVector<patchSample>& lattice, int& side,
                         int patchCells = tileCells);
    void evaluate(const heightField& field) { evaluate(field, lattice, side, patchCells); }
    // Tile (ti, tj)'s samples a < rows, b < columns, as evaluate writes them
    // (tileCells a side, its patches of patchCells).
    void evaluateTile(const heightField& field, int ti, int tj, patchSample* out, std::ptrdiff_t rowStride,
                      int rows, int columns) const;

    // Forgets every sample (patchCells stays).
    void clear();
    bool whole() const { return !lattice.empty(); }
    // Keeps only the samples on tile edges: an eighth of the memory at depth 10.
    void keepTileEdgesOnly();
    // Sample (a, b): any while the lattice is whole, one on a tile edge (a or
    // b a multiple of tileCells) after keepTileEdgesOnly().
    const patchSample& sample(int a, int b) const;
    // What the samples take now, in bytes.
    std::size_t bytes() const;

private:
    // The square of `cells` cells a side from grid point (i0, j0), in patches
    // of patchCells, its samples a < rows, b < columns written to out.
    static void evaluateSquare(const heightField& field, int i0, int j0, int cells, int patchCells,
                               patchSample* out, std::ptrdiff_t rowStride, int rows, int columns);
    // After keepTileEdgesOnly(): lattice rows and columns t * tileCells, [t * side + along].
    mappedVector<patchSample> edgeRows, edgeColumns;
};

#endif
