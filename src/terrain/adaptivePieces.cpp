// adaptivePieces: walks a piece's leaves and lays out its vertices and indices.
#include "adaptivePieces.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "pieceBuilders.h"

namespace {
// Undoes the numbering i * side + j of grid points: with side = 17, point 40 is i = 2, j = 6.
struct gridIndex {
    int side;   // points per row
    int i(std::uint32_t at) const { return int(at / std::uint32_t(side)); }
    int j(std::uint32_t at) const { return int(at % std::uint32_t(side)); }
};

// Each triangle's three points as vertices of their own with its normal and colour.
void flatVertices(const heightField& field, const restrictedQuadtree& tree, const quadtreeLeaves& leaves,
                  meshPiece& out)
{
    const gridIndex g{field.points()};
    out = meshPiece();
    // Vertices are appended in the order of this walk, three per triangle. buildAdaptiveOutline
    // repeats the same walk and relies on that order.
    for (const auto& l : leaves)
        tree.triangulate(l, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            const vertexVector& p = field.vertices[g.i(a)][g.j(a)];
            const vertexVector& q = field.vertices[g.i(b)][g.j(b)];
            const vertexVector& r = field.vertices[g.i(c)][g.j(c)];
            vertexVector normal;
            // One normal for all three corners gives the triangle a single even shade, which is
            // why corners are not shared with its neighbours.
            normal.normal(p, q, r);
            const std::uint8_t* colour = triangleColour(p, q, r);
            for (const vertexVector* v : {&p, &q, &r})
                pushVertex(out.vertices, *v, normal, colour);
        });
    out.flatShaded = true;
    out.surfaceTriangles = out.vertices.size() / 3;
}

// One vertex per point the leaves' triangles use, made by vertexAt(i, j), and their indices.
template <class Make>
void sharedTriangles(const restrictedQuadtree& tree, const quadtreeLeaves& leaves, int side, Make vertexAt,
                     meshPiece& out)
{
    const gridIndex g{side};
    std::unordered_map<std::uint32_t, std::uint32_t> local;
    // Numbers a grid point when it is first used and returns the same number afterwards. Triangles
    // (5, 9, 6) and (6, 9, 10) become 0, 1, 2 and 2, 1, 3, with four vertices in place of six.
    // Numbering starts at out.vertices.size(), so callers pass an empty piece.
    auto index = [&](std::uint32_t at) {
        auto found = local.find(at);
        if (found != local.end())
            return found->second;
        // The size is read before the push, while it is still the index the new vertex will get.
        const std::uint32_t made = std::uint32_t(out.vertices.size());
        out.vertices.push_back(vertexAt(g.i(at), g.j(at)));
        local.emplace(at, made);
        return made;
    };
    for (const auto& l : leaves)
        tree.triangulate(l, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            out.triangles.insert(out.triangles.end(), {index(a), index(b), index(c)});
        });
    out.surfaceTriangles = out.allTriangles = out.triangles.size() / 3;
}

meshVertex vertexOf(const float* position, const float* normal, const std::uint8_t* colour)
{
    meshVertex v;
    std::copy(position, position + 3, v.position);
    std::copy(normal, normal + 3, v.normal);
    std::copy(colour, colour + 4, v.colour);
    return v;
}
}

void buildAdaptiveFlat(const heightField& field, const restrictedQuadtree& tree, const quadtreeLeaves& leaves,
                       meshPiece& out)
{
    flatVertices(field, tree, leaves, out);
    out.allTriangles = out.surfaceTriangles;
}

void buildAdaptivePainted(const heightField& field, const restrictedQuadtree& tree, const quadtreeLeaves& leaves,
                          meshPiece& out)
{
    out = meshPiece();
    // Every vertex has this normal and the same green, so no corner needs a copy of its own and
    // the points can be shared.
    const float up[3] = {0, 1, 0};
    sharedTriangles(tree, leaves, field.points(), [&](int i, int j) {
        const vertexVector& p = field.vertices[i][j];
        const float position[3] = {p.x, p.y, p.z};
        return vertexOf(position, up, landGreen);
    }, out);
}

void buildAdaptiveOutline(const heightField& field, const restrictedQuadtree& tree, const quadtreeLeaves& leaves,
                          meshPiece& out)
{
    flatVertices(field, tree, leaves, out);
    // Each edge once: the first triangle to have it draws it.
    std::unordered_set<std::uint64_t> drawn;
    // Filled by the same walk as flatVertices(), so points[v] is the grid point of
    // out.vertices[v]. Corners of neighbouring triangles are separate vertices there, and only the
    // grid points show that two edges coincide.
    std::vector<std::uint32_t> points;   // the grid point of each vertex
    for (const auto& l : leaves)
        tree.triangulate(l, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            points.insert(points.end(), {a, b, c});
        });
    for (std::uint32_t t = 0; t < std::uint32_t(points.size() / 3); t++)
        for (std::uint32_t e = 0; e < 3; e++) {
            // The remainder closes the triangle: t = 2 gives the edges 6-7, 7-8 and 8-6.
            const std::uint32_t from = 3 * t + e, to = 3 * t + (e + 1) % 3;
            const std::uint32_t p = points[from], q = points[to];
            // The smaller point goes in the upper half, so an edge has one key in both directions:
            // 3 to 7 and 7 to 3 both give 3 << 32 | 7.
            const std::uint64_t key = std::uint64_t(std::min(p, q)) << 32 | std::max(p, q);
            if (drawn.insert(key).second)
                out.lines.insert(out.lines.end(), {from, to});
        }
    // The piece is drawn by its lines; surfaceTriangles keeps the count set by flatVertices().
    out.allTriangles = 0;
}

void buildAdaptiveSmooth(const heightField& field, const surfaceSamples& surface, const restrictedQuadtree& tree,
                         const quadtreeLeaves& leaves, meshPiece& out)
{
    // A tile's samples include both of its borders, so there is one more per side than cells.
    const int tile = surfaceSamples::tileCells, edge = tile + 1;
    std::unordered_map<int, std::vector<patchSample>> tiles;   // by ti * tiles per side + tj
    const int perSide = (surface.side - 1) / tile;
    // Finds the sample at lattice point (a, b): from the whole lattice if there is one, else from
    // the stored border samples, else from a tile evaluated here on first need. The returned
    // reference stays good as tiles are added, since an unordered_map does not move its elements.
    auto sampleAt = [&](int a, int b) -> const patchSample& {
        if (surface.whole())
            return surface.lattice[std::size_t(a) * std::size_t(surface.side) + std::size_t(b)];
        // Points on tile borders are taken from the surface directly, so only points inside a tile
        // cause it to be evaluated. This also catches the last row and column, whose division
        // would give a tile past the end.
        if (a % tile == 0 || b % tile == 0)
            return surface.sample(a, b);
        const int ti = a / tile, tj = b / tile;
        std::vector<patchSample>& samples = tiles[ti * perSide + tj];
        // An empty vector marks a tile not yet evaluated; it is filled once and kept until this
        // piece is done.
        if (samples.empty()) {
            samples.resize(std::size_t(edge * edge));
            surface.evaluateTile(field, ti, tj, samples.data(), edge, edge, edge);
        }
        // If a tile had 16 cells, point (35, 20) would be in tile (2, 1) at row 3, column 4, so at
        // 3 * 17 + 4 = 55.
        return samples[std::size_t((a % tile) * edge + b % tile)];
    };
    out = meshPiece();
    // The tree's points are numbered on the surface's lattice here, so its side is passed and not
    // the field's.
    sharedTriangles(tree, leaves, surface.side, [&](int a, int b) {
        const patchSample& s = sampleAt(a, b);
        return vertexOf(s.position, s.normal, landGreen);
    }, out);
}
