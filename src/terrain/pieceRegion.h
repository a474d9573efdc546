// pieceRegion: which piece of the landscape the level of detail asks for:
// what it is and which grid points it covers. Also the key the mesh keeps
// its built pieces by.
#ifndef PIECEREGION_H
#define PIECEREGION_H

#include <cstddef>
#include <cstdint>
#include <functional>

// What a piece is: the grid's flat triangles, the Bezier surface's smooth
// ones, or the flat triangles' outlines.
enum class pieceKind { flat = 0, smooth = 1, outline = 2 };

// The cells (i0 + step * m, j0 + step * n), m, n < span / step: each coarse
// cell's corners are grid points (or Bezier samples) step apart. An adaptive
// piece instead covers the span x span cells from (i0, j0) with the leaves
// its layout names.
struct pieceRegion {
    pieceKind kind;
    int i0, j0;
    int span;   // grid cells per side
    int step;   // grid cells per coarse cell; 0 for an adaptive piece
    // An adaptive piece's leaves (restrictedQuadtree::layout); 0 otherwise.
    std::uint64_t layout = 0;

    int cells() const { return span / step; }   // coarse cells per side (uniform pieces)
    bool operator==(const pieceRegion& o) const
    {
        return kind == o.kind && i0 == o.i0 && j0 == o.j0 && span == o.span && step == o.step &&
               layout == o.layout;
    }
};

struct pieceRegionHash {
    std::size_t operator()(const pieceRegion& r) const
    {
        std::size_t h = 0;
        for (std::uint64_t part : {std::uint64_t(r.kind), std::uint64_t(r.i0), std::uint64_t(r.j0),
                                   std::uint64_t(r.span), std::uint64_t(r.step), r.layout})
            h = h * 1000003u ^ std::hash<std::uint64_t>()(part);
        return h;
    }
};

#endif
