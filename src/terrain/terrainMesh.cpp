// terrainMesh: builds the arrays each drawing mode draws, once per landscape,
// and the chunk pieces the level of detail asks for, on first use.
#include "terrainMesh.h"

#include <algorithm>
#include <functional>

#include "parallelRows.h"
#include "reliefLook.h"

namespace {
const std::uint8_t blue[4] = {0, 0, 255, 255};
const std::uint8_t green[4] = {0, 255, 0, 255};

// Blue only where all three heights are exactly sea level.
const std::uint8_t* triangleColour(const vertexVector& a, const vertexVector& b,
                                   const vertexVector& c)
{
    return a.y == 0 && b.y == 0 && c.y == 0 ? blue : green;
}

void push(std::vector<meshVertex>& to, const float* position, const float* normal,
          const std::uint8_t* colour, float drop = 0)
{
    meshVertex v;
    v.position[0] = position[0];
    v.position[1] = position[1] - drop;
    v.position[2] = position[2];
    std::copy(normal, normal + 3, v.normal);
    std::copy(colour, colour + 4, v.colour);
    to.push_back(v);
}

void push(std::vector<meshVertex>& to, const vertexVector& p, const vertexVector& n,
          const std::uint8_t* colour, float drop = 0)
{
    const float position[3] = {p.x, p.y, p.z}, normal[3] = {n.x, n.y, n.z};
    push(to, position, normal, colour, drop);
}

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
        push(out.vertices, p, up, triangleColour(p, q, q), skirtDepth);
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

// The relief look of one side's skirt, whose n + 1 points start at vertex
// first and their feet follow: each point and its foot take the point's
// colour, and its smooth normal unless the piece keeps its own (the Bezier
// surface's). Skirts are built every frame, so the look's per-point arrays
// are read directly, not found again from each vertex's position.
void paintSide(const reliefLook& look, int gi, int gj, int di, int dj, int n, bool keepNormals,
               std::size_t first, meshPiece& out)
{
    for (int t = 0; t <= n; t++) {
        const int i = gi + di * t, j = gj + dj * t;
        const reliefLook::colour& c = look.pointColour(i, j);
        const vertexVector& normal = look.pointNormal(i, j);
        for (meshVertex* v : {&out.vertices[first + std::size_t(t)],
                              &out.vertices[first + std::size_t(n + 1 + t)]}) {
            std::copy(c.begin(), c.end(), v->colour);
            if (keepNormals)
                continue;
            v->normal[0] = normal.x;
            v->normal[1] = normal.y;
            v->normal[2] = normal.z;
        }
    }
}
}

void terrainMesh::evaluateSurface(const heightField& field, std::vector<patchSample>& lattice,
                                  int& side)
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

void terrainMesh::evaluateTile(const heightField& field, int ti, int tj, patchSample* out,
                               std::ptrdiff_t rowStride, int rows, int columns)
{
    const int n = field.points();
    const vertexVector* first = field.vertices[ti * tileCells] + tj * tileCells;
    bezierPatch(first, tileCells + 1, 1, n).lattice(tileCells, out, rowStride, rows, columns);
}

void terrainMesh::buildFlat(const heightField& field, meshPiece& out)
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
            push(out.vertices, a, first, colour);
            push(out.vertices, b, first, colour);
            push(out.vertices, c, first, colour);
            colour = triangleColour(d, c, b);
            push(out.vertices, d, second, colour);
            push(out.vertices, c, second, colour);
            push(out.vertices, b, second, colour);
        }
    out.surfaceTriangles = out.vertices.size() / 3;
    out.allTriangles = out.surfaceTriangles;
}

void terrainMesh::buildFlatShared(const heightField& field, int i0, int j0, int span, int step,
                                  bool outlines, meshPiece& out, bool smooth)
{
    const int n = span / step;
    const std::uint32_t row = std::uint32_t(n + 1), setB = row * row;
    const std::uint32_t sets = smooth && !outlines ? 1 : 2;
    out.vertices.clear();
    out.triangles.clear();
    out.lines.clear();
    out.vertices.resize(std::size_t(sets * setB));
    if (outlines)
        out.lines.reserve(std::size_t(6 * n * n + 4 * n));
    else
        out.triangles.reserve(std::size_t(6 * n * n));
    out.flatShaded = sets == 2;
    auto point = [&](int m, int k) -> const vertexVector& {
        return field.vertices[i0 + m * step][j0 + k * step];
    };
    const vertexVector up(0, 1, 0);
    auto set = [&](std::uint32_t index, const vertexVector& p, const vertexVector& normal,
                   const std::uint8_t* colour) {
        meshVertex& v = out.vertices[index];
        v.position[0] = p.x;
        v.position[1] = p.y;
        v.position[2] = p.z;
        v.normal[0] = normal.x;
        v.normal[1] = normal.y;
        v.normal[2] = normal.z;
        std::copy(colour, colour + 4, v.colour);
    };
    for (int m = 0; m <= n; m++)
        for (int k = 0; k <= n; k++) {
            const std::uint32_t at = std::uint32_t(m) * row + std::uint32_t(k);
            set(at, point(m, k), up, green);
            if (sets == 2)
                set(setB + at, point(m, k), up, green);
        }
    // Each triangle's normal and colour on its last vertex, where they count.
    auto shade = [&](int m, int k, std::uint32_t ia, std::uint32_t id) {
        const vertexVector &a = point(m, k), &b = point(m + 1, k), &c = point(m, k + 1),
                           &d = point(m + 1, k + 1);
        // At step 1 these are the field's own cell normals, bit for bit.
        vertexVector first, second;
        first.normal(a, b, c);
        second.normal(d, c, b);
        set(ia, a, first, triangleColour(a, b, c));
        set(id, d, second, triangleColour(d, c, b));
    };
    for (int m = 0; m < n; m++)
        for (int k = 0; k < n; k++) {
            const std::uint32_t ia = std::uint32_t(m) * row + std::uint32_t(k), ib = ia + row,
                                ic = ia + 1, id = (sets - 1) * setB + ia + row + 1;
            if (sets == 2)
                shade(m, k, ia, id);
            if (outlines) {
                // Each edge once: the sides towards lower m and k are the
                // previous cells' far sides, drawn with those.
                out.lines.insert(out.lines.end(), {ib, ic, ic, id, ib, id});
                if (k == 0)
                    out.lines.insert(out.lines.end(), {ib, ia});
                if (m == 0)
                    out.lines.insert(out.lines.end(), {ic, ia});
            } else
                out.triangles.insert(out.triangles.end(), {ib, ic, ia, ic, ib, id});
        }
    out.surfaceTriangles = std::size_t(2 * n * n);
    out.allTriangles = out.triangles.size() / 3;
}

void terrainMesh::buildSmooth(const std::vector<patchSample>& lattice, int side, int i0, int j0,
                              int span, int step, meshPiece& out)
{
    const int n = span / step;
    out.vertices.clear();
    out.vertices.reserve(std::size_t((n + 1) * (n + 1)));
    for (int m = 0; m <= n; m++)
        for (int k = 0; k <= n; k++) {
            const patchSample& s =
                lattice[std::size_t(i0 + m * step) * std::size_t(side) + std::size_t(j0 + k * step)];
            push(out.vertices, s.position, s.normal, green);
        }
    smoothTriangles(n, out);
}

// Samples on tile edges are those kept; the others come from the tiles the
// piece covers, each evaluated once for it (none when every sample of the
// piece lies on a tile edge). Pieces start on tile edges and span whole tiles.
void terrainMesh::buildSmoothFromTiles(const heightField& field, int i0, int j0, int span, int step,
                                       meshPiece& out) const
{
    const int edge = tileCells + 1, covered = span / tileCells;
    std::vector<patchSample> samples;
    if (step < tileCells) {
        samples.resize(std::size_t(covered * covered * edge * edge));
        for (int ti = 0; ti < covered; ti++)
            for (int tj = 0; tj < covered; tj++)
                evaluateTile(field, i0 / tileCells + ti, j0 / tileCells + tj,
                             &samples[std::size_t((ti * covered + tj) * edge * edge)], edge, edge, edge);
    }
    const int n = span / step;
    out.vertices.clear();
    out.vertices.reserve(std::size_t((n + 1) * (n + 1)));
    for (int m = 0; m <= n; m++)
        for (int k = 0; k <= n; k++) {
            const int a = i0 + m * step, b = j0 + k * step;
            const int ta = (a - i0) / tileCells, tb = (b - j0) / tileCells;
            const patchSample& s =
                a % tileCells == 0 || b % tileCells == 0
                    ? surfaceSample(a, b)
                    : samples[std::size_t((ta * covered + tb) * edge * edge + (a % tileCells) * edge +
                                          b % tileCells)];
            push(out.vertices, s.position, s.normal, green);
        }
    smoothTriangles(n, out);
}

// Two triangles per cell of an (n + 1) x (n + 1) grid of vertices, in row order.
void terrainMesh::smoothTriangles(int n, meshPiece& out)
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

void terrainMesh::appendSkirts(const heightField& field, int kind, int i0, int j0, int span, int step,
                               int skirts, float skirtDepth, meshPiece& out) const
{
    const int n = span / step;
    auto point = [&](int m, int k) -> const vertexVector& {
        return field.vertices[i0 + m * step][j0 + k * step];
    };
    for (const sideWalk& w : skirtWalks(n, skirts)) {
        // The side's points first, as the piece has them, then its skirt.
        const std::uint32_t first = std::uint32_t(out.vertices.size());
        if (kind == 1) {
            for (int t = 0; t <= n; t++) {
                const patchSample& s = surfaceSample(i0 + w.m(t) * step, j0 + w.k(t) * step);
                push(out.vertices, s.position, s.normal, green);
            }
            smoothSkirt(n, first, skirtDepth, out);
        } else {
            for (int t = 0; t <= n; t++)
                push(out.vertices, point(w.m(t), w.k(t)), vertexVector(0, 1, 0), green);
            flatSkirt(w, n, point, first, skirtDepth, out);
        }
        if (look)
            paintSide(*look, i0 + w.i * step, j0 + w.j * step, w.di * step, w.dj * step, n, kind == 1,
                      first, out);
    }
}

std::size_t terrainMesh::keyHash::operator()(const pieceKey& k) const
{
    std::size_t h = 0;
    for (std::uint64_t part : {std::uint64_t(k.kind), std::uint64_t(k.i0), std::uint64_t(k.j0),
                               std::uint64_t(k.span), std::uint64_t(k.step)})
        h = h * 1000003u ^ std::hash<std::uint64_t>()(part);
    return h;
}

void terrainMesh::drop(meshPiece& piece)
{
    if (piece.id)
        droppedIds.push_back(piece.id);
    piece.id = 0;
}

void terrainMesh::clearCache()
{
    for (auto& entry : cache)
        drop(entry.second.piece);
    cache.clear();
    cacheBytes = 0;
}

void terrainMesh::reset(const heightField& field)
{
    drop(flat);
    drop(smooth);
    clearCache();
    flat = meshPiece();
    smooth = meshPiece();
    lattice.clear();
    latticeSide = 0;
    edgeRows.clear();
    edgeColumns.clear();
    flatDone = smoothDone = false;
    lod = field.depth() >= lodStartDepth;
}

void terrainMesh::prepareFlat(const heightField& field)
{
    if (!lod) {
        buildFlat(field, flat);
        name(flat);
        if (look)
            look->paint(flat, true, false);
    }
    flatDone = true;
}

void terrainMesh::prepareSmooth(const heightField& field)
{
    evaluateSurface(field, lattice, latticeSide);
    if (!lod) {
        buildSmooth(lattice, latticeSide, 0, 0, latticeSide - 1, 1, smooth);
        name(smooth);
        if (look)
            look->paint(smooth, false, true);
    }
    smoothDone = true;
}

void terrainMesh::keepTileEdgesOnly()
{
    if (!lod || lattice.empty())
        return;
    const std::size_t side = std::size_t(latticeSide), lines = side / tileCells + 1;
    edgeRows.resize(lines * side);
    edgeColumns.resize(lines * side);
    for (std::size_t t = 0; t < lines; t++)
        for (std::size_t a = 0; a < side; a++) {
            edgeRows[t * side + a] = lattice[t * tileCells * side + a];
            edgeColumns[t * side + a] = lattice[a * side + t * tileCells];
        }
    std::vector<patchSample>().swap(lattice);   // = {} would keep its memory
}

const patchSample& terrainMesh::surfaceSample(int a, int b) const
{
    const std::size_t side = std::size_t(latticeSide);
    if (!lattice.empty())
        return lattice[std::size_t(a) * side + std::size_t(b)];
    if (a % tileCells == 0)
        return edgeRows[std::size_t(a / tileCells) * side + std::size_t(b)];
    return edgeColumns[std::size_t(b / tileCells) * side + std::size_t(a)];
}

std::size_t terrainMesh::surfaceBytes() const
{
    return (lattice.capacity() + edgeRows.capacity() + edgeColumns.capacity()) * sizeof(patchSample);
}

const std::vector<std::uint32_t>& terrainMesh::outlinePattern(std::size_t triangles)
{
    for (std::uint32_t t = std::uint32_t(outlines.size() / 6); t < triangles; t++) {
        const std::uint32_t v = 3 * t;
        outlines.insert(outlines.end(), {v, v + 1, v + 1, v + 2, v + 2, v});
    }
    return outlines;
}

meshPiece& terrainMesh::chunkPiece(const heightField& field, int kind, int i0, int j0, int span,
                                   int step)
{
    const pieceKey key{kind, i0, j0, span, step};
    auto found = cache.find(key);
    if (found != cache.end()) {
        found->second.lastFrame = frame;
        return found->second.piece;
    }
    cachedPiece& entry = cache[key];
    entry.lastFrame = frame;
    if (kind != 1)
        buildFlatShared(field, i0, j0, span, step, kind == 2, entry.piece, look && kind == 0);
    else if (!lattice.empty())
        buildSmooth(lattice, latticeSide, i0, j0, span, step, entry.piece);
    else
        buildSmoothFromTiles(field, i0, j0, span, step, entry.piece);
    name(entry.piece);
    if (look && kind != 2)
        look->paint(entry.piece, true, kind == 1);   // tiles sample every grid point
    entry.bytes = entry.piece.bytes();
    cacheBytes += entry.bytes;
    return entry.piece;
}

void terrainMesh::endFrame()
{
    if (cacheBytes > cacheBudget) {
        std::vector<std::pair<std::uint64_t, pieceKey>> old;   // last frame, key
        for (const auto& entry : cache)
            if (entry.second.lastFrame < frame)
                old.emplace_back(entry.second.lastFrame, entry.first);
        std::sort(old.begin(), old.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [lastFrame, key] : old) {
            if (cacheBytes <= cacheBudget)
                break;
            auto found = cache.find(key);
            cacheBytes -= found->second.bytes;
            drop(found->second.piece);
            cache.erase(found);
        }
    }
    frame++;
}
