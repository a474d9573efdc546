// surfaceSamples: evaluating the Bezier surface in tiles, and keeping only
// the tiles' edges.
#include "surfaceSamples.h"

#include <algorithm>

#include "parallelRows.h"

int surfaceSamples::patchCellsAt(int level, int worldDepth)
{
    const int coarser = worldDepth - level;
    return coarser >= 4 ? 1 : coarser <= 0 ? tileCells : tileCells >> coarser;
}

void surfaceSamples::evaluate(const heightField& field, mappedVector<patchSample>& lattice, int& side,
                              int patchCells)
{
    const int n = field.points();
    const vertexVector* grid = field.vertices[0];
    if (field.cells() <= patchCells) {
        side = bezierSteps + 1;
        lattice.assign(std::size_t(side) * std::size_t(side), patchSample());
        bezierPatch(grid, n, 1, n).lattice(bezierSteps, lattice.data(), side);
        return;
    }
    side = n;
    lattice.assign(std::size_t(side) * std::size_t(side), patchSample());
    // Neighbouring tiles share their edge samples: each tile writes its own
    // first row and column, the last tile of a row or column its far edge too,
    // so no sample is written twice and rows of tiles can go in parallel. A
    // field smaller than a tile (patches of fewer cells) is one square.
    const int cells = std::min(int(tileCells), field.cells()), tiles = field.cells() / cells;
    parallelRows(tiles, tiles >= 16, [&](int ti) {
        for (int tj = 0; tj < tiles; tj++) {
            const std::size_t first = std::size_t(ti * cells * side + tj * cells);
            evaluateSquare(field, ti * cells, tj * cells, cells, patchCells, &lattice[first], side,
                           ti == tiles - 1 ? cells + 1 : cells, tj == tiles - 1 ? cells + 1 : cells);
        }
    });
}

void surfaceSamples::evaluateTile(const heightField& field, int ti, int tj, patchSample* out,
                                  std::ptrdiff_t rowStride, int rows, int columns) const
{
    evaluateSquare(field, ti * tileCells, tj * tileCells, tileCells, patchCells, out, rowStride, rows, columns);
}

// As a tiled lattice: each patch writes its own first row and column, the
// last of a row or column its far edge too, within rows and columns.
void surfaceSamples::evaluateSquare(const heightField& field, int i0, int j0, int cells, int patchCells,
                                    patchSample* out, std::ptrdiff_t rowStride, int rows, int columns)
{
    const int n = field.points(), patches = cells / patchCells;
    for (int pi = 0; pi < patches; pi++)
        for (int pj = 0; pj < patches; pj++) {
            const int a = pi * patchCells, b = pj * patchCells;
            const int patchRows = std::min(rows - a, pi == patches - 1 ? patchCells + 1 : patchCells);
            const int patchColumns = std::min(columns - b, pj == patches - 1 ? patchCells + 1 : patchCells);
            if (patchRows <= 0 || patchColumns <= 0)
                continue;
            bezierPatch(field.vertices[i0 + a] + j0 + b, patchCells + 1, 1, n)
                .lattice(patchCells, out + a * rowStride + b, rowStride, patchRows, patchColumns);
        }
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
