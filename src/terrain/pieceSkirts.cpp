// pieceSkirts: walks the sides of a piece that need a skirt and hangs one
// below each.
#include "pieceSkirts.h"

#include <algorithm>
#include <vector>

#include "pieceBuilders.h"
#include "piecePainting.h"

namespace {
// One side of a piece of n x n cells that gets a skirt: its points (m(t), k(t)),
// t = 0..n, in the piece's own rows and columns.
struct sideWalk {
    int i, j, di, dj;
    int m(int t) const { return i + di * t; }
    int k(int t) const { return j + dj * t; }
};

std::vector<sideWalk> skirtWalks(int n, int skirts)
{
    std::vector<sideWalk> walks;
    if (skirts & skirtLowI)
        walks.push_back({0, 0, 0, 1});
    if (skirts & skirtHighI)
        walks.push_back({n, 0, 0, 1});
    if (skirts & skirtLowJ)
        walks.push_back({0, 0, 1, 0});
    if (skirts & skirtHighJ)
        walks.push_back({0, n, 1, 0});
    return walks;
}

// One side's flat skirt, under its points that start at vertex first: the
// feet, skirtDepth below them, and two triangles per segment between the
// points and their feet, each ending in a foot that carries its segment's colour.
template <class Point>
void flatSkirt(const sideWalk& w, int n, const Point& point, std::uint32_t first, float skirtDepth,
               meshPiece& out)
{
    const vertexVector up(0, 1, 0);
    const std::uint32_t bottom = std::uint32_t(out.vertices.size());
    for (int t = 0; t <= n; t++) {
        const int next = std::min(t + 1, n);
        const vertexVector& p = point(w.m(t), w.k(t));
        const vertexVector& q = point(w.m(next), w.k(next));
        pushVertex(out.vertices, p, up, triangleColour(p, q, q), skirtDepth);
    }
    for (int t = 0; t < n; t++) {
        const std::uint32_t p = first + std::uint32_t(t), q = p + 1;
        const std::uint32_t pb = bottom + std::uint32_t(t), qb = pb + 1;
        out.triangles.insert(out.triangles.end(), {p, q, pb, q, qb, pb});
    }
}

// One side's smooth skirt, under its points that start at vertex first:
// copies of them, skirtDepth lower, and two triangles per segment between them.
void smoothSkirt(int n, std::uint32_t first, float skirtDepth, meshPiece& out)
{
    const std::uint32_t bottom = std::uint32_t(out.vertices.size());
    for (int t = 0; t <= n; t++) {
        meshVertex v = out.vertices[first + std::size_t(t)];
        v.position[1] -= skirtDepth;
        out.vertices.push_back(v);
    }
    for (int t = 0; t < n; t++) {
        const std::uint32_t p = first + std::uint32_t(t), q = p + 1;
        const std::uint32_t pb = bottom + std::uint32_t(t), qb = pb + 1;
        out.triangles.insert(out.triangles.end(), {p, q, qb, p, qb, pb});
    }
}
}

void appendSkirts(const heightField& field, const surfaceSamples& surface, const reliefLook* look,
                  const pieceRegion& r, int skirts, float skirtDepth, meshPiece& out)
{
    const int n = r.cells();
    const bool smooth = r.kind == pieceKind::smooth;
    auto point = [&](int m, int k) -> const vertexVector& {
        return field.vertices[r.i0 + m * r.step][r.j0 + k * r.step];
    };
    for (const sideWalk& w : skirtWalks(n, skirts)) {
        // The side's points first, as the piece has them, then its skirt.
        const std::uint32_t first = std::uint32_t(out.vertices.size());
        if (smooth) {
            for (int t = 0; t <= n; t++) {
                const patchSample& s = surface.sample(r.i0 + w.m(t) * r.step, r.j0 + w.k(t) * r.step);
                pushVertex(out.vertices, s.position, s.normal, landGreen);
            }
            smoothSkirt(n, first, skirtDepth, out);
        } else {
            for (int t = 0; t <= n; t++)
                pushVertex(out.vertices, point(w.m(t), w.k(t)), vertexVector(0, 1, 0), landGreen);
            flatSkirt(w, n, point, first, skirtDepth, out);
        }
        if (look)
            paintSkirtSide(*look, r.i0 + w.i * r.step, r.j0 + w.j * r.step, w.di * r.step, w.dj * r.step,
                           n, smooth, first, out);
    }
}
