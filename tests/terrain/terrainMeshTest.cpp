// terrainMesh without GL: the layouts its header promises, the chunk pieces
// against the whole-landscape ones, skirts, and the piece cache.
#include "terrainMesh.h"

#include <gtest/gtest.h>

#include "lodViews.h"
#include "pieceBuilders.h"
#include "reliefLook.h"
#include "terrainLod.h"
#include "workCrew.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

namespace {

// A field (9 x 9 points at depth 3) with rough heights, a sea-level patch
// and the normals the generator would give them.
heightField roughField(int depth = 3)
{
    heightField field;
    field.setDepth(depth);
    field.resetGrid();
    for (int i = 0; i < field.points(); i++)
        for (int j = 0; j < field.points(); j++)
            field.vertices[i][j].y = (i < 3 && j < 3) ? 0.0f : float((i * 5 + j * 3) % 7) - 2.0f;
    field.makeNormals();
    return field;
}

// A field of the depth with uneven heights everywhere and no sea: tiles
// evaluate their shared edges with different slopes.
heightField bumpyField(int depth)
{
    heightField field;
    field.setDepth(depth);
    field.resetGrid();
    for (int i = 0; i < field.points(); i++)
        for (int j = 0; j < field.points(); j++)
            field.vertices[i][j].y = float((i * 7 + j * 13) % 11) - float((i * j) % 5);
    return field;
}

// The same positions and normals, vertex by vertex.
::testing::AssertionResult sameVertices(const mappedVector<meshVertex>& got,
                                        const mappedVector<meshVertex>& want)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " vertices, not " << want.size();
    for (std::size_t k = 0; k < want.size(); k++) {
        const meshVertex &g = got[k], &w = want[k];
        if (!std::equal(g.position, g.position + 3, w.position) ||
            !std::equal(g.normal, g.normal + 3, w.normal))
            return ::testing::AssertionFailure() << "vertex " << k << " differs";
    }
    return ::testing::AssertionSuccess();
}

using point = std::array<float, 3>;
point at(const meshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
point at(const vertexVector& v) { return {v.x, v.y, v.z}; }

struct triangle {
    std::array<point, 3> corners;   // in drawing order
    const meshVertex* last;         // carries the normal and colour when flat-shaded
};

std::vector<triangle> trianglesOf(const meshPiece& piece, std::size_t count)
{
    std::vector<triangle> found;
    for (std::size_t t = 0; t < count; t++) {
        auto vertex = [&](int k) -> const meshVertex& {
            return piece.vertices[piece.triangles.empty() ? 3 * t + std::size_t(k)
                                                          : piece.triangles[3 * t + std::size_t(k)]];
        };
        found.push_back({{at(vertex(0)), at(vertex(1)), at(vertex(2))}, &vertex(2)});
    }
    return found;
}

// The same cyclic order: one triangle turned is the same triangle.
bool sameTriangle(const std::array<point, 3>& a, const std::array<point, 3>& b)
{
    for (int shift = 0; shift < 3; shift++)
        if (a[0] == b[std::size_t(shift)] && a[1] == b[std::size_t((shift + 1) % 3)] &&
            a[2] == b[std::size_t((shift + 2) % 3)])
            return true;
    return false;
}

bool isBlue(const meshVertex& v) { return v.colour[0] == 0 && v.colour[1] == 0 && v.colour[2] == 255; }

TEST(terrainMesh, wholeFlatPieceFollowsTheGridsTrianglesWithTheirNormalsAndColours)
{
    heightField field = roughField();
    meshPiece piece;
    buildFlat(field, piece);
    ASSERT_EQ(piece.vertices.size(), std::size_t(6 * 8 * 8));
    EXPECT_TRUE(piece.triangles.empty());
    std::size_t k = 0;
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++) {
            const int order[2][3][2] = {{{i, j}, {i + 1, j}, {i, j + 1}},
                                        {{i + 1, j + 1}, {i, j + 1}, {i + 1, j}}};
            for (int t = 0; t < 2; t++) {
                bool allZero = true;
                for (const auto& c : order[t])
                    allZero = allZero && field.vertices[c[0]][c[1]].y == 0;
                for (const auto& c : order[t]) {
                    const meshVertex& v = piece.vertices[k++];
                    ASSERT_EQ(at(v), at(field.vertices[c[0]][c[1]])) << i << ", " << j;
                    const vertexVector& n = field.normals[i][j][std::size_t(t)];
                    ASSERT_EQ(v.normal[0], n.x);
                    ASSERT_EQ(v.normal[1], n.y);
                    ASSERT_EQ(v.normal[2], n.z);
                    ASSERT_EQ(isBlue(v), allZero) << "cell " << i << ", " << j << " triangle " << t;
                }
            }
        }
}

// A chunk piece at full resolution is the same surface as the whole piece:
// the same triangles, each turned so that its last vertex carries its normal
// and colour for flat shading.
TEST(terrainMesh, sharedChunkPieceHoldsTheSameTrianglesWithNormalAndColourLast)
{
    heightField field = roughField();
    meshPiece whole, chunk;
    buildFlat(field, whole);
    buildFlatPiece(field, {pieceKind::flat, 0, 0, 8, 1}, chunk);
    ASSERT_EQ(chunk.surfaceTriangles, whole.surfaceTriangles);
    ASSERT_EQ(chunk.triangleCount(), whole.triangleCount());
    const auto expected = trianglesOf(whole, whole.surfaceTriangles);
    const auto got = trianglesOf(chunk, chunk.surfaceTriangles);
    for (std::size_t t = 0; t < got.size(); t++) {
        ASSERT_TRUE(sameTriangle(got[t].corners, expected[t].corners)) << "triangle " << t;
        const meshVertex& want = whole.vertices[3 * t];
        for (int k = 0; k < 3; k++)
            ASSERT_EQ(got[t].last->normal[k], want.normal[k]) << "triangle " << t;
        ASSERT_EQ(isBlue(*got[t].last), isBlue(want)) << "triangle " << t;
    }
}

// A painted piece (for the relief look) is the same surface with one vertex
// per point: no point stands twice among its vertices.
TEST(terrainMesh, paintedPieceHoldsTheSameTrianglesOnOneVertexPerPoint)
{
    heightField field = roughField();
    for (int step : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        meshPiece shaded, smooth;
        buildFlatPiece(field, {pieceKind::flat, 0, 0, 8, step}, shaded);
        buildPaintedPiece(field, {pieceKind::flat, 0, 0, 8, step}, smooth);
        EXPECT_FALSE(smooth.flatShaded);
        ASSERT_EQ(smooth.surfaceTriangles, shaded.surfaceTriangles);
        ASSERT_EQ(smooth.triangleCount(), shaded.triangleCount());
        const auto expected = trianglesOf(shaded, shaded.triangleCount());
        const auto got = trianglesOf(smooth, smooth.triangleCount());
        for (std::size_t t = 0; t < got.size(); t++)
            ASSERT_TRUE(sameTriangle(got[t].corners, expected[t].corners)) << "triangle " << t;
        const int side = 8 / step + 1;
        ASSERT_EQ(smooth.vertices.size(), std::size_t(side * side));
        std::set<point> points;
        for (const meshVertex& v : smooth.vertices)
            points.insert(at(v));
        EXPECT_EQ(points.size(), std::size_t(side * side)) << "a point stands twice";
    }
}

// An outline piece draws every edge of the same region's triangles exactly
// once, at full resolution and coarser.
TEST(terrainMesh, outlinePieceDrawsEachEdgeOfItsTrianglesOnce)
{
    heightField field = roughField();
    for (int step : {1, 2, 4}) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        meshPiece surface, outline;
        buildFlatPiece(field, {pieceKind::flat, 0, 0, 8, step}, surface);
        buildOutlinePiece(field, {pieceKind::outline, 0, 0, 8, step}, outline);
        auto edge = [](point a, point b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); };
        std::set<std::pair<point, point>> wanted;
        for (const triangle& t : trianglesOf(surface, surface.surfaceTriangles))
            for (int k = 0; k < 3; k++)
                wanted.insert(edge(t.corners[std::size_t(k)], t.corners[std::size_t((k + 1) % 3)]));
        std::map<std::pair<point, point>, int> drawn;
        ASSERT_EQ(outline.lines.size() % 2, 0u);
        for (std::size_t l = 0; l < outline.lines.size(); l += 2)
            drawn[edge(at(outline.vertices[outline.lines[l]]), at(outline.vertices[outline.lines[l + 1]]))]++;
        EXPECT_EQ(drawn.size(), wanted.size());
        for (const auto& [e, times] : drawn) {
            EXPECT_EQ(times, 1) << "an edge drawn more than once";
            EXPECT_TRUE(wanted.count(e)) << "a line that is no triangle's edge";
        }
    }
}

// Every second point: the coarse cells' corners, each triangle with its own normal.
TEST(terrainMesh, coarseChunkPieceUsesEveryStepthPointAndItsOwnNormals)
{
    heightField field = roughField();
    meshPiece chunk;
    buildFlatPiece(field, {pieceKind::flat, 4, 0, 4, 2}, chunk);
    ASSERT_EQ(chunk.surfaceTriangles, 8u);
    const auto got = trianglesOf(chunk, chunk.surfaceTriangles);
    for (int m = 0; m < 2; m++)
        for (int k = 0; k < 2; k++) {
            const vertexVector& a = field.vertices[4 + 2 * m][2 * k];
            const vertexVector& b = field.vertices[6 + 2 * m][2 * k];
            const vertexVector& c = field.vertices[4 + 2 * m][2 * k + 2];
            const vertexVector& d = field.vertices[6 + 2 * m][2 * k + 2];
            const triangle& first = got[std::size_t(4 * m + 2 * k)];
            const triangle& second = got[std::size_t(4 * m + 2 * k + 1)];
            EXPECT_TRUE(sameTriangle(first.corners, {at(a), at(b), at(c)}));
            EXPECT_TRUE(sameTriangle(second.corners, {at(d), at(c), at(b)}));
            vertexVector n;
            n.normal(a, b, c);
            EXPECT_FLOAT_EQ(first.last->normal[1], n.y);
            n.normal(d, c, b);
            EXPECT_FLOAT_EQ(second.last->normal[1], n.y);
        }
}

// The grid point a vertex stands on or hangs below.
std::pair<int, int> gridPointOf(const meshVertex& v, const heightField& field)
{
    return {int(std::lround((v.position[0] + 50) / field.spacing)),
            int(std::lround((v.position[2] + 50) / field.spacing))};
}

// Skirts hang skirtDepth below the requested sides only, two triangles per
// segment between a side's points (the piece's own: grid points for flat
// pieces, surface samples for smooth ones) and their feet. For both kinds, at
// full resolution and coarser, and after another piece's skirts, which the
// second piece's triangles must not index.
TEST(terrainMesh, skirtsHangBelowTheRequestedSidesOnly)
{
    heightField field = roughField(5);   // tiled: one surface sample per grid point
    terrainMesh mesh;
    mesh.reset(field);
    mesh.prepareSmooth(field);
    const int i0 = 8, j0 = 16, span = 16;
    const float depth = 1.5f;
    for (pieceKind kind : {pieceKind::flat, pieceKind::smooth})
        for (int step : {1, 2, 4}) {
            SCOPED_TRACE(::testing::Message() << "kind " << int(kind) << " step " << step);
            meshPiece skirts;
            mesh.appendSkirts(field, {kind, 0, 0, 8, 2}, skirtLowI, 0.5f, skirts);
            const std::size_t verticesBefore = skirts.vertices.size();
            const std::size_t before = skirts.triangles.size() / 3;
            mesh.appendSkirts(field, {kind, i0, j0, span, step}, skirtHighI | skirtLowJ, depth, skirts);
            const int n = span / step;
            ASSERT_EQ(skirts.triangles.size() / 3 - before, std::size_t(2 * 2 * n));
            std::set<std::pair<int, int>> hung;
            for (std::size_t t = before; t < skirts.triangles.size() / 3; t++) {
                bool onHighI = true, onLowJ = true;
                for (int k = 0; k < 3; k++) {
                    const std::uint32_t index = skirts.triangles[3 * t + std::size_t(k)];
                    ASSERT_GE(index, verticesBefore) << "triangle " << t << " uses the first piece's vertex";
                    const meshVertex& v = skirts.vertices[index];
                    const auto [i, j] = gridPointOf(v, field);
                    ASSERT_EQ((i - i0) % step, 0);
                    ASSERT_EQ((j - j0) % step, 0);
                    const float top = kind == pieceKind::smooth
                        ? mesh.surface.lattice[std::size_t(i * mesh.surface.side + j)].position[1]
                        : field.vertices[i][j].y;
                    EXPECT_TRUE(v.position[1] == top || v.position[1] == top - depth)
                        << "at " << i << ", " << j << ": " << v.position[1] << " under " << top;
                    onHighI = onHighI && i == i0 + span;
                    onLowJ = onLowJ && j == j0;
                    hung.insert({i, j});
                }
                EXPECT_TRUE(onHighI || onLowJ) << "triangle " << t << " is on neither side";
            }
            EXPECT_EQ(hung.size(), std::size_t(2 * (n + 1) - 1));   // one corner shared
        }
}

// Skirts are shaded as their pieces are. Flat ones end each triangle in a
// foot with an upward normal and its segment's colour (blue only where both
// of its points are at sea level); smooth ones keep their samples' normals.
// In the relief look every point and its foot take the point's colour, and
// flat ones its smooth normal too.
TEST(terrainMesh, skirtsAreShadedAsTheirPieces)
{
    heightField field = roughField(5);
    reliefLook look;
    look.build(field);
    for (bool relief : {false, true})
        for (pieceKind kind : {pieceKind::flat, pieceKind::smooth}) {
            SCOPED_TRACE(::testing::Message() << (relief ? "relief" : "plain") << " kind " << int(kind));
            terrainMesh mesh;
            mesh.look = relief ? &look : nullptr;
            mesh.reset(field);
            mesh.prepareSmooth(field);
            meshPiece skirts;
            mesh.appendSkirts(field, {kind, 0, 0, 8, 1}, skirtLowI, 2.0f, skirts);
            ASSERT_EQ(skirts.triangles.size(), std::size_t(6 * 8));
            for (std::size_t t = 0; t < skirts.triangles.size() / 3; t++)
                for (int k = 0; k < 3; k++) {
                    const meshVertex& v = skirts.vertices[skirts.triangles[3 * t + std::size_t(k)]];
                    const auto [i, j] = gridPointOf(v, field);
                    const std::vector<float> normal(v.normal, v.normal + 3);
                    const patchSample& sample = mesh.surface.lattice[std::size_t(i * mesh.surface.side + j)];
                    if (relief) {
                        const reliefLook::colour& c = look.pointColour(i, j);
                        ASSERT_TRUE(std::equal(c.begin(), c.end(), v.colour)) << "at " << i << ", " << j;
                        const vertexVector& smooth = look.smoothNormal(i, j);
                        if (kind == pieceKind::flat) {
                            EXPECT_EQ(normal, (std::vector<float>{smooth.x, smooth.y, smooth.z}));
                        }
                    }
                    if (kind == pieceKind::smooth) {
                        EXPECT_EQ(normal, std::vector<float>(sample.normal, sample.normal + 3));
                    }
                    if (relief || kind == pieceKind::smooth || k < 2)
                        continue;
                    // The flat triangle's last vertex: a foot of segment t / 2.
                    const int segment = int(t / 2);
                    EXPECT_EQ(normal, (std::vector<float>{0, 1, 0}));
                    const bool sea = field.vertices[0][segment].y == 0 && field.vertices[0][segment + 1].y == 0;
                    EXPECT_EQ(isBlue(v), sea) << "segment " << segment;
                }
        }
}

// The smooth piece's indexed triangles are the evaluator mesh strips' triangles, in order.
TEST(terrainMesh, smoothPieceIndexesTheLatticeAsTheMeshStripsDo)
{
    mappedVector<patchSample> lattice(9);
    for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++)
            lattice[std::size_t(a * 3 + b)].position[0] = float(10 * a + b);
    meshPiece piece;
    buildSmoothPiece(lattice, 3, {pieceKind::smooth, 0, 0, 2, 1}, piece);
    // Strip of row a: (a,0) (a+1,0) (a,1) (a+1,1) (a,2) (a+1,2); its triangles alternate in turn.
    const std::vector<float> want = {0, 10, 1, 1, 10, 11, 1, 11, 2, 2, 11, 12,
                                     10, 20, 11, 11, 20, 21, 11, 21, 12, 12, 21, 22};
    ASSERT_EQ(piece.triangles.size(), want.size());
    for (std::size_t k = 0; k < want.size(); k++) {
        // Strip triangles 1 and 3 of a row come out as (p2, p1, p3) and (p4, p3, p5).
        EXPECT_EQ(piece.vertices[piece.triangles[k]].position[0], want[k]) << "index " << k;
    }
}

// Neighbouring tiles evaluate their shared edge samples with different
// slopes: the surface takes each from the tile it starts, the last tile of a
// row or column keeps its far edge. Depth 8 evaluates rows of tiles on two
// threads, so this also shows that no sample is left to a race.
TEST(terrainMesh, tiledSurfaceTakesEachSharedSampleFromTheTileItStarts)
{
    const heightField field = bumpyField(8);
    mappedVector<patchSample> lattice;
    int side = 0;
    surfaceSamples::evaluate(field, lattice, side);
    ASSERT_EQ(side, 257);

    const int tiles = 16, n = field.points();
    std::vector<patchSample> own(17 * 17);
    for (int ti = 0; ti < tiles; ti++)
        for (int tj = 0; tj < tiles; tj++) {
            bezierPatch(field.vertices[ti * 16] + tj * 16, 17, 1, n).lattice(16, own.data(), 17);
            for (int a = 0; a <= 16; a++)
                for (int b = 0; b <= 16; b++) {
                    if ((a == 16 && ti < tiles - 1) || (b == 16 && tj < tiles - 1))
                        continue;   // the next tile's
                    const patchSample& got =
                        lattice[std::size_t(ti * 16 + a) * std::size_t(side) + std::size_t(tj * 16 + b)];
                    const patchSample& want = own[std::size_t(a * 17 + b)];
                    ASSERT_TRUE(std::equal(got.position, got.position + 3, want.position) &&
                                std::equal(got.normal, got.normal + 3, want.normal))
                        << "tile " << ti << ", " << tj << ", sample " << a << ", " << b;
                }
        }
}

// From the level-of-detail depth the whole lattice goes after a landscape's
// first frame: smooth pieces built later evaluate their own tiles, and
// skirts read the samples kept on tile edges. Every piece and skirt is the
// one the whole lattice gives, bit for bit: pieces inside one tile, across
// several, ending on a tile edge (whose samples the next tile holds) or at
// the landscape's edge, fine and coarse. Depth 7: 8 x 8 tiles.
TEST(terrainMesh, smoothPiecesAndSkirtsWithoutTheLatticeAreThoseWithIt)
{
    const heightField field = bumpyField(7);
    terrainMesh whole, edges;
    for (terrainMesh* mesh : {&whole, &edges}) {
        mesh->reset(field);
        mesh->prepareSmooth(field);
    }
    ASSERT_TRUE(edges.usesLod());
    const std::size_t wholeBytes = edges.surfaceBytes();
    edges.keepTileEdgesOnly();
    EXPECT_TRUE(edges.surface.lattice.empty());
    EXPECT_EQ(edges.surface.side, 129);
    EXPECT_LE(edges.surfaceBytes(), 2 * 9 * 129 * sizeof(patchSample)) << "rows and columns on tile edges";
    EXPECT_LT(edges.surfaceBytes() * 3, wholeBytes);

    struct region {
        int i0, j0, span, step;
    };
    const region regions[] = {
        {0, 0, 16, 1},      {16, 32, 16, 1},   {16, 32, 16, 4},  {112, 112, 16, 1},
        {112, 48, 16, 2},   {32, 64, 32, 1},   {64, 0, 64, 16},  {64, 64, 64, 2},
        {0, 96, 32, 8},     {96, 0, 32, 1},
    };
    for (const region& r : regions) {
        SCOPED_TRACE(::testing::Message() << "at " << r.i0 << ", " << r.j0 << " span " << r.span
                                          << " step " << r.step);
        const meshPiece& want = whole.lodPiece(field, {pieceKind::smooth, r.i0, r.j0, r.span, r.step});
        const meshPiece& got = edges.lodPiece(field, {pieceKind::smooth, r.i0, r.j0, r.span, r.step});
        EXPECT_EQ(got.triangles, want.triangles);
        EXPECT_TRUE(sameVertices(got.vertices, want.vertices));
        meshPiece wantSkirts, gotSkirts;
        const int sides = skirtLowI | skirtHighI | skirtLowJ | skirtHighJ;
        whole.appendSkirts(field, {pieceKind::smooth, r.i0, r.j0, r.span, r.step}, sides, 1.5f, wantSkirts);
        edges.appendSkirts(field, {pieceKind::smooth, r.i0, r.j0, r.span, r.step}, sides, 1.5f, gotSkirts);
        EXPECT_EQ(gotSkirts.triangles, wantSkirts.triangles);
        EXPECT_TRUE(sameVertices(gotSkirts.vertices, wantSkirts.vertices)) << "skirts";
    }
}

// Below the level-of-detail depth the whole smooth piece is the lattice's
// own, so the lattice stays whole.
TEST(terrainMesh, latticeStaysWholeBelowTheLevelOfDetailDepth)
{
    heightField field = roughField(6);
    terrainMesh mesh;
    mesh.reset(field);
    mesh.prepareSmooth(field);
    const std::size_t bytes = mesh.surfaceBytes();
    mesh.keepTileEdgesOnly();
    EXPECT_EQ(mesh.surface.lattice.size(), 65u * 65u);
    EXPECT_EQ(mesh.surfaceBytes(), bytes);
}

TEST(terrainMesh, lodPiecesAreBuiltOnceAndTheOldestDroppedOverBudget)
{
    heightField field = roughField();
    terrainMesh mesh;
    mesh.reset(field);
    mesh.prepareFlat(field);
    meshPiece& first = mesh.lodPiece(field, {pieceKind::flat, 0, 0, 4, 1});
    const std::uint64_t firstId = first.id;
    EXPECT_NE(firstId, 0u);
    first.vertices.clear();   // as if released after compiling
    EXPECT_EQ(&mesh.lodPiece(field, {pieceKind::flat, 0, 0, 4, 1}), &first);
    EXPECT_TRUE(first.vertices.empty()) << "a cached piece is not rebuilt";
    EXPECT_EQ(first.id, firstId);
    mesh.endFrame();
    mesh.cacheBudget = 1;   // nothing fits: all but this frame's pieces go
    meshPiece& second = mesh.lodPiece(field, {pieceKind::flat, 4, 4, 4, 1});
    EXPECT_NE(second.id, firstId);
    EXPECT_GT(mesh.cachedBytes(), 0u);
    mesh.endFrame();
    EXPECT_EQ(mesh.dropped(), std::vector<std::uint64_t>{firstId}) << "the old piece's id is handed back";
    EXPECT_EQ(mesh.cachedBytes(), second.bytes());
    mesh.dropped().clear();
    const std::vector<std::uint64_t> remaining{mesh.flat.id, second.id};   // the whole piece too
    mesh.reset(field);
    EXPECT_EQ(mesh.dropped(), remaining) << "a new landscape drops them all";
}

// A budget many meshes share trims each between its frames: the pieces of
// the frame ended last stay only when asked, pieces built ahead of any frame
// may go too, and what was used longest ago goes first.
TEST(terrainMesh, trimmingBetweenFramesKeepsTheLastFrameOnlyWhenAsked)
{
    heightField field = roughField();
    terrainMesh mesh;
    mesh.reset(field);
    mesh.prepareFlat(field);
    const std::uint64_t ahead = mesh.lodPiece(field, {pieceKind::flat, 0, 0, 4, 1}).id;
    mesh.trimCache(0, false);
    EXPECT_EQ(mesh.dropped(), std::vector<std::uint64_t>{ahead}) << "built ahead, drawn by no frame";
    EXPECT_EQ(mesh.cachedBytes(), 0u);
    mesh.dropped().clear();

    const std::uint64_t older = mesh.lodPiece(field, {pieceKind::flat, 0, 0, 4, 1}).id;
    mesh.endFrame();
    const meshPiece& last = mesh.lodPiece(field, {pieceKind::flat, 4, 4, 4, 1});
    const std::uint64_t lastId = last.id;
    const std::size_t lastBytes = last.bytes();
    mesh.endFrame();
    mesh.trimCache(0, true);
    EXPECT_EQ(mesh.dropped(), std::vector<std::uint64_t>{older}) << "the last frame's piece stays";
    EXPECT_EQ(mesh.cachedBytes(), lastBytes);
    mesh.trimCache(lastBytes, false);
    EXPECT_EQ(mesh.dropped().size(), 1u) << "within the budget nothing more goes";
    mesh.trimCache(0, false);
    EXPECT_EQ(mesh.dropped(), (std::vector<std::uint64_t>{older, lastId}));
    EXPECT_EQ(mesh.cachedBytes(), 0u);
}

// Each argument that shapes a piece gives a piece of its own, whatever was
// asked for before it with the same chunk: another kind, step or size.
TEST(terrainMesh, cachedPiecesAreToldApartByEverythingThatShapesThem)
{
    heightField field = roughField();
    terrainMesh mesh;
    mesh.reset(field);
    mesh.prepareFlat(field);
    mesh.prepareSmooth(field);
    const pieceRegion asked[] = {
        {pieceKind::flat, 0, 0, 4, 1},
        {pieceKind::flat, 0, 0, 4, 2},      // coarser
        {pieceKind::flat, 0, 0, 8, 1},      // larger
        {pieceKind::flat, 0, 4, 4, 1},      // elsewhere
        {pieceKind::smooth, 0, 0, 4, 1},
        {pieceKind::outline, 0, 0, 4, 1},
    };
    std::set<std::uint64_t> ids;
    for (const pieceRegion& r : asked) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(r.kind) << " at " << r.i0 << ", " << r.j0
                                          << " span " << r.span << " step " << r.step);
        const meshPiece& cached = mesh.lodPiece(field, r);
        meshPiece fresh;
        if (r.kind == pieceKind::smooth)
            buildSmoothPiece(mesh.surface.lattice, mesh.surface.side, r, fresh);
        else if (r.kind == pieceKind::outline)
            buildOutlinePiece(field, r, fresh);
        else
            buildFlatPiece(field, r, fresh);
        EXPECT_EQ(cached.triangleCount(), fresh.triangleCount());
        EXPECT_EQ(cached.surfaceTriangles, fresh.surfaceTriangles);
        EXPECT_EQ(cached.lines, fresh.lines);
        ASSERT_EQ(cached.vertices.size(), fresh.vertices.size());
        for (std::size_t k = 0; k < fresh.vertices.size(); k++)
            ASSERT_EQ(at(cached.vertices[k]), at(fresh.vertices[k])) << "vertex " << k;
        ids.insert(cached.id);
    }
    EXPECT_EQ(ids.size(), std::size(asked));
}


// The same vertices (with colours), indices and counts.
::testing::AssertionResult samePiece(const meshPiece& got, const meshPiece& want)
{
    if (::testing::AssertionResult vertices = sameVertices(got.vertices, want.vertices); !vertices)
        return vertices;
    for (std::size_t k = 0; k < want.vertices.size(); k++)
        if (!std::equal(got.vertices[k].colour, got.vertices[k].colour + 4, want.vertices[k].colour))
            return ::testing::AssertionFailure() << "vertex " << k << "'s colour differs";
    if (got.triangles != want.triangles || got.lines != want.lines)
        return ::testing::AssertionFailure() << "other indices";
    if (got.surfaceTriangles != want.surfaceTriangles || got.allTriangles != want.allTriangles ||
        got.flatShaded != want.flatShaded || got.painted != want.painted)
        return ::testing::AssertionFailure() << "other counts or shading";
    return ::testing::AssertionSuccess();
}

// Built together on four threads, a low view's adaptive pieces (hundreds,
// of every size) are those lodPiece builds one by one, in every kind and in
// the relief look; lodPiece then finds them instead of building them again,
// and a second call, or a region asked for twice, builds nothing more.
TEST(terrainMesh, adaptivePiecesBuiltTogetherAreThoseBuiltOneByOne)
{
    const heightField field = grownAt(8, heightField::midpoint);
    reliefLook look;
    look.build(field);
    const double eye[3] = {-62, 30, -62}, target[3] = {0, 15, 0};
    workCrew crew(4);
    struct kindCase {
        pieceKind kind;
        bool relief;
    };
    for (const kindCase k : {kindCase{pieceKind::flat, false}, kindCase{pieceKind::outline, false},
                             kindCase{pieceKind::smooth, false}, kindCase{pieceKind::flat, true},
                             kindCase{pieceKind::smooth, true}}) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(k.kind) << (k.relief ? " in relief" : ""));
        terrainMesh together, alone;
        for (terrainMesh* mesh : {&together, &alone}) {
            mesh->look = k.relief ? &look : nullptr;
            mesh->reset(field);
            k.kind == pieceKind::smooth ? mesh->prepareSmooth(field) : mesh->prepareFlat(field);
        }
        terrainLod lod;
        if (k.kind == pieceKind::smooth)
            lod.build(together.surface.lattice[0].position, sizeof(patchSample), together.surface.side);
        else
            lod.build(&field.vertices[0][0].x, sizeof(vertexVector), field.points());
        blockLevels levels;
        std::vector<pieceRegion> regions;
        for (const terrainLod::choice& c : lod.selectAdaptive(camera(eye, target), 1.0f, levels)) {
            const terrainLod::square& square = lod.squares()[std::size_t(c.square)];
            regions.push_back({k.kind, square.i0, square.j0, square.span, 0, c.layout});
        }
        ASSERT_GT(regions.size(), 50u);
        const std::size_t first = regions.size() / 2;
        together.lodPiece(field, regions[first], lod.adaptive(), levels);
        regions.push_back(regions[first + 1]);
        EXPECT_EQ(together.buildAdaptivePieces(field, regions, lod.adaptive(), levels, crew), regions.size() - 2);
        const std::size_t bytes = together.cachedBytes();
        std::set<std::uint64_t> ids;
        for (std::size_t r = 0; r + 1 < regions.size(); r++) {
            const meshPiece& got = together.lodPiece(field, regions[r], lod.adaptive(), levels);
            ASSERT_TRUE(samePiece(got, alone.lodPiece(field, regions[r], lod.adaptive(), levels))) << "piece " << r;
            ids.insert(got.id);
        }
        EXPECT_EQ(together.cachedBytes(), bytes);
        EXPECT_EQ(together.cachedBytes(), alone.cachedBytes());
        EXPECT_EQ(ids.size(), regions.size() - 1);
        EXPECT_EQ(ids.count(0), 0u);
        EXPECT_EQ(together.buildAdaptivePieces(field, regions, lod.adaptive(), levels, crew), 0u);
    }
}

}
