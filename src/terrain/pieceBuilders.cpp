// pieceBuilders: turns the heights or the surface's samples into the arrays a
// piece is drawn from.
#include "pieceBuilders.h"

#include <algorithm>

const std::uint8_t seaBlue[4] = {0, 0, 255, 255};
const std::uint8_t landGreen[4] = {0, 255, 0, 255};

const std::uint8_t* triangleColour(const vertexVector& a, const vertexVector& b, const vertexVector& c)
{
    return a.y == 0 && b.y == 0 && c.y == 0 ? seaBlue : landGreen;
}

void pushVertex(mappedVector<meshVertex>& to, const float* position, const float* normal,
                const std::uint8_t* colour, float drop)
{
    meshVertex v;
    v.position[0] = position[0];
    v.position[1] = position[1] - drop;
    v.position[2] = position[2];
    std::copy(normal, normal + 3, v.normal);
    std::copy(colour, colour + 4, v.colour);
    to.push_back(v);
}

void pushVertex(mappedVector<meshVertex>& to, const vertexVector& p, const vertexVector& n,
                const std::uint8_t* colour, float drop)
{
    const float position[3] = {p.x, p.y, p.z}, normal[3] = {n.x, n.y, n.z};
    pushVertex(to, position, normal, colour, drop);
}

void buildFlat(const heightField& field, meshPiece& out)
{
    const int n = field.cells();
    out.vertices.clear();
    out.triangles.clear();
    out.vertices.reserve(std::size_t(n) * std::size_t(n) * 6);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const vertexVector& a = field.vertices[i][j];
            const vertexVector& b = field.vertices[i + 1][j];
            const vertexVector& c = field.vertices[i][j + 1];
            const vertexVector& d = field.vertices[i + 1][j + 1];
            const vertexVector first = field.cellNormal(i, j, 0);
            const vertexVector second = field.cellNormal(i, j, 1);
            const std::uint8_t* colour = triangleColour(a, b, c);
            pushVertex(out.vertices, a, first, colour);
            pushVertex(out.vertices, b, first, colour);
            pushVertex(out.vertices, c, first, colour);
            colour = triangleColour(d, c, b);
            pushVertex(out.vertices, d, second, colour);
            pushVertex(out.vertices, c, second, colour);
            pushVertex(out.vertices, b, second, colour);
        }
    out.surfaceTriangles = out.vertices.size() / 3;
    out.allTriangles = out.surfaceTriangles;
}

namespace {
// Grid point (m, k) of the region, in its own rows and columns.
const vertexVector& regionPoint(const heightField& field, const pieceRegion& r, int m, int k)
{
    return field.vertices[r.i0 + m * r.step][r.j0 + k * r.step];
}

void setVertex(meshVertex& v, const vertexVector& p, const vertexVector& normal,
               const std::uint8_t* colour)
{
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.position[2] = p.z;
    v.normal[0] = normal.x;
    v.normal[1] = normal.y;
    v.normal[2] = normal.z;
    std::copy(colour, colour + 4, v.colour);
}

// The indices of a cell's corners: a (m, k), b (m+1, k), c (m, k+1) in set A,
// d (m+1, k+1) in set A or, where there is one, set B.
struct cellCorners {
    std::uint32_t a, b, c, d;
};

cellCorners cornersOf(int m, int k, int n, bool setB)
{
    const std::uint32_t row = std::uint32_t(n + 1);
    const std::uint32_t a = std::uint32_t(m) * row + std::uint32_t(k);
    return {a, a + row, a + 1, (setB ? row * row : 0) + a + row + 1};
}

// Empties out and gives it `sets` copies (A, then B) of the region's points,
// each with an up normal and green.
void placePoints(const heightField& field, const pieceRegion& r, int sets, meshPiece& out)
{
    const int n = r.cells();
    const std::uint32_t row = std::uint32_t(n + 1), setB = row * row;
    out.vertices.clear();
    out.triangles.clear();
    out.lines.clear();
    out.vertices.resize(std::size_t(std::uint32_t(sets) * setB));
    const vertexVector up(0, 1, 0);
    for (int m = 0; m <= n; m++)
        for (int k = 0; k <= n; k++) {
            const std::uint32_t at = std::uint32_t(m) * row + std::uint32_t(k);
            for (std::uint32_t set = 0; set < std::uint32_t(sets); set++)
                setVertex(out.vertices[set * setB + at], regionPoint(field, r, m, k), up, landGreen);
        }
    out.flatShaded = sets == 2;
    out.surfaceTriangles = std::size_t(2 * n * n);
}

// Each triangle's normal and colour on its last vertex, where flat shading
// takes them: triangle 0's on A(m,k), triangle 1's on B(m+1,k+1).
void shadeCells(const heightField& field, const pieceRegion& r, meshPiece& out)
{
    const int n = r.cells();
    for (int m = 0; m < n; m++)
        for (int k = 0; k < n; k++) {
            const vertexVector &a = regionPoint(field, r, m, k), &b = regionPoint(field, r, m + 1, k),
                               &c = regionPoint(field, r, m, k + 1),
                               &d = regionPoint(field, r, m + 1, k + 1);
            // At step 1 these are the field's own cell normals, bit for bit.
            vertexVector first, second;
            first.normal(a, b, c);
            second.normal(d, c, b);
            const cellCorners at = cornersOf(m, k, n, true);
            setVertex(out.vertices[at.a], a, first, triangleColour(a, b, c));
            setVertex(out.vertices[at.d], d, second, triangleColour(d, c, b));
        }
}

// Two triangles per cell, turned so that each ends in its shading vertex.
void cellTriangles(int n, bool setB, meshPiece& out)
{
    out.triangles.reserve(std::size_t(6 * n * n));
    for (int m = 0; m < n; m++)
        for (int k = 0; k < n; k++) {
            const cellCorners at = cornersOf(m, k, n, setB);
            out.triangles.insert(out.triangles.end(), {at.b, at.c, at.a, at.c, at.b, at.d});
        }
    out.allTriangles = out.triangles.size() / 3;
}
}

void buildFlatPiece(const heightField& field, const pieceRegion& region, meshPiece& out)
{
    placePoints(field, region, 2, out);
    shadeCells(field, region, out);
    cellTriangles(region.cells(), true, out);
}

void buildPaintedPiece(const heightField& field, const pieceRegion& region, meshPiece& out)
{
    placePoints(field, region, 1, out);
    cellTriangles(region.cells(), false, out);
}

void buildOutlinePiece(const heightField& field, const pieceRegion& region, meshPiece& out)
{
    const int n = region.cells();
    placePoints(field, region, 2, out);
    shadeCells(field, region, out);
    out.lines.reserve(std::size_t(6 * n * n + 4 * n));
    for (int m = 0; m < n; m++)
        for (int k = 0; k < n; k++) {
            const cellCorners at = cornersOf(m, k, n, true);
            // Each edge once: the sides towards lower m and k are the
            // previous cells' far sides, drawn with those.
            out.lines.insert(out.lines.end(), {at.b, at.c, at.c, at.d, at.b, at.d});
            if (k == 0)
                out.lines.insert(out.lines.end(), {at.b, at.a});
            if (m == 0)
                out.lines.insert(out.lines.end(), {at.c, at.a});
        }
    out.allTriangles = 0;
}

namespace {
// Two triangles per cell of an (n + 1) x (n + 1) grid of vertices, in row order.
void smoothTriangles(int n, meshPiece& out)
{
    const std::uint32_t row = std::uint32_t(n + 1);
    out.triangles.clear();
    out.triangles.reserve(std::size_t(6 * n * n));
    for (std::uint32_t a = 0; a < std::uint32_t(n); a++)
        for (std::uint32_t b = 0; b < std::uint32_t(n); b++) {
            const std::uint32_t p = a * row + b;
            out.triangles.insert(out.triangles.end(), {p, p + row, p + 1, p + 1, p + row, p + row + 1});
        }
    out.surfaceTriangles = out.triangles.size() / 3;
    out.allTriangles = out.surfaceTriangles;
}
}

void buildSmoothPiece(const mappedVector<patchSample>& lattice, int side, const pieceRegion& r,
                      meshPiece& out)
{
    const int n = r.cells();
    out.vertices.clear();
    out.vertices.reserve(std::size_t((n + 1) * (n + 1)));
    for (int m = 0; m <= n; m++)
        for (int k = 0; k <= n; k++) {
            const patchSample& s = lattice[std::size_t(r.i0 + m * r.step) * std::size_t(side) +
                                           std::size_t(r.j0 + k * r.step)];
            pushVertex(out.vertices, s.position, s.normal, landGreen);
        }
    smoothTriangles(n, out);
}

// Samples on tile edges are those kept; the others come from the tiles the
// piece covers, each evaluated once for it (none when every sample of the
// piece lies on a tile edge). Pieces start on tile edges and span whole tiles.
void buildSmoothPieceFromTiles(const heightField& field, const surfaceSamples& surface,
                               const pieceRegion& r, meshPiece& out)
{
    const int tile = surfaceSamples::tileCells, edge = tile + 1, covered = r.span / tile;
    std::vector<patchSample> samples;
    if (r.step < tile) {
        samples.resize(std::size_t(covered * covered * edge * edge));
        for (int ti = 0; ti < covered; ti++)
            for (int tj = 0; tj < covered; tj++)
                surface.evaluateTile(field, r.i0 / tile + ti, r.j0 / tile + tj,
                                     &samples[std::size_t((ti * covered + tj) * edge * edge)], edge, edge, edge);
    }
    const int n = r.cells();
    out.vertices.clear();
    out.vertices.reserve(std::size_t((n + 1) * (n + 1)));
    for (int m = 0; m <= n; m++)
        for (int k = 0; k <= n; k++) {
            const int a = r.i0 + m * r.step, b = r.j0 + k * r.step;
            const int ta = (a - r.i0) / tile, tb = (b - r.j0) / tile;
            const patchSample& s =
                a % tile == 0 || b % tile == 0
                    ? surface.sample(a, b)
                    : samples[std::size_t((ta * covered + tb) * edge * edge + (a % tile) * edge + b % tile)];
            pushVertex(out.vertices, s.position, s.normal, landGreen);
        }
    smoothTriangles(n, out);
}
