// surfaceSamples: the landscape's Bezier surface sampled once per landscape:
// the whole lattice, or, once the pieces in view are built, only the samples
// on tile edges (those skirts hang from). No GL.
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

    // The evaluated surface: side^2 samples, [a * side + b], until
    // keepTileEdgesOnly() (then empty, side kept).
    mappedVector<patchSample> lattice;
    int side = 0;

    // Samples the field's Bezier surface: one patch through all points at
    // depth <= singlePatchDepth on a 31 x 31 lattice, else one patch per
    // tileCells x tileCells block sampled at every grid point.
    static void evaluate(const heightField& field, mappedVector<patchSample>& lattice, int& side);
    void evaluate(const heightField& field) { evaluate(field, lattice, side); }
    // Tile (ti, tj)'s samples a < rows, b < columns, as evaluate writes them.
    static void evaluateTile(const heightField& field, int ti, int tj, patchSample* out,
                             std::ptrdiff_t rowStride, int rows, int columns);

    // Forgets every sample.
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
    // After keepTileEdgesOnly(): lattice rows and columns t * tileCells, [t * side + along].
    mappedVector<patchSample> edgeRows, edgeColumns;
};

#endif
