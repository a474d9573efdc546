// surfaceSamples: evaluating the Bezier surface in tiles, and keeping only
// the tiles' edges.
#include "surfaceSamples.h"

#include "parallelRows.h"

void surfaceSamples::evaluate(const heightField& field, mappedVector<patchSample>& lattice, int& side)
{
    const int n = field.points();
    const vertexVector* grid = field.vertices[0];
    if (field.depth() <= singlePatchDepth) {
        side = bezierSteps + 1;
        lattice.assign(std::size_t(side) * std::size_t(side), patchSample());
        bezierPatch(grid, n, 1, n).lattice(bezierSteps, lattice.data(), side);
        return;
    }
    side = n;
    lattice.assign(std::size_t(side) * std::size_t(side), patchSample());
    // Neighbouring tiles share their edge samples: each tile writes its own
    // first row and column, the last tile of a row or column its far edge too,
    // so no sample is written twice and rows of tiles can go in parallel.
    const int tiles = field.cells() / tileCells;
    parallelRows(tiles, tiles >= 16, [&](int ti) {
        for (int tj = 0; tj < tiles; tj++) {
            const std::size_t first = std::size_t(ti * tileCells * side + tj * tileCells);
            evaluateTile(field, ti, tj, &lattice[first], side, ti == tiles - 1 ? tileCells + 1 : tileCells,
                         tj == tiles - 1 ? tileCells + 1 : tileCells);
        }
    });
}

void surfaceSamples::evaluateTile(const heightField& field, int ti, int tj, patchSample* out,
                                  std::ptrdiff_t rowStride, int rows, int columns)
{
    const int n = field.points();
    const vertexVector* first = field.vertices[ti * tileCells] + tj * tileCells;
    bezierPatch(first, tileCells + 1, 1, n).lattice(tileCells, out, rowStride, rows, columns);
}

void surfaceSamples::clear()
{
    lattice.clear();
    side = 0;
    edgeRows.clear();
    edgeColumns.clear();
}

void surfaceSamples::keepTileEdgesOnly()
{
    if (lattice.empty())
        return;
    const std::size_t n = std::size_t(side), lines = n / tileCells + 1;
    edgeRows.resize(lines * n);
    edgeColumns.resize(lines * n);
    for (std::size_t t = 0; t < lines; t++)
        for (std::size_t a = 0; a < n; a++) {
            edgeRows[t * n + a] = lattice[t * tileCells * n + a];
            edgeColumns[t * n + a] = lattice[a * n + t * tileCells];
        }
    mappedVector<patchSample>().swap(lattice);   // = {} would keep its memory
}

const patchSample& surfaceSamples::sample(int a, int b) const
{
    const std::size_t n = std::size_t(side);
    if (!lattice.empty())
        return lattice[std::size_t(a) * n + std::size_t(b)];
    if (a % tileCells == 0)
        return edgeRows[std::size_t(a / tileCells) * n + std::size_t(b)];
    return edgeColumns[std::size_t(b / tileCells) * n + std::size_t(a)];
}

std::size_t surfaceSamples::bytes() const
{
    return (lattice.capacity() + edgeRows.capacity() + edgeColumns.capacity()) * sizeof(patchSample);
}
