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
// cell's corners are grid points (or Bezier samples) step apart.
struct pieceRegion {
    pieceKind kind;
    int i0, j0;
    int span;   // grid cells per side
    int step;   // grid cells per coarse cell

    int cells() const { return span / step; }   // coarse cells per side
    bool operator==(const pieceRegion& o) const
    {
        return kind == o.kind && i0 == o.i0 && j0 == o.j0 && span == o.span && step == o.step;
    }
};

struct pieceRegionHash {
    std::size_t operator()(const pieceRegion& r) const
    {
        std::size_t h = 0;
        for (std::uint64_t part : {std::uint64_t(r.kind), std::uint64_t(r.i0), std::uint64_t(r.j0),
                                   std::uint64_t(r.span), std::uint64_t(r.step)})
            h = h * 1000003u ^ std::hash<std::uint64_t>()(part);
        return h;
    }
};

#endif
