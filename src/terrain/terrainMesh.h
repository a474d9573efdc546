// terrainMesh: what each drawing mode draws, built once per landscape from the
// height field, without GL. Layout of every piece:
//  - flat pieces (triangles and outlines): three vertices per triangle, no
//    sharing, each carrying its triangle's normal and colour. Cells in grid
//    order (i outer, j inner), two triangles each: (i,j) (i+1,j) (i,j+1), then
//    (i+1,j+1) (i,j+1) (i+1,j), both split along the diagonal (i+1,j)-(i,j+1).
//    Outlines reuse the vertices: triangle t is the lines 3t-3t+1, 3t+1-3t+2,
//    3t+2-3t (outlinePattern()).
//  - smooth pieces (the Bezier surface): one vertex per lattice sample, lattice
//    row a along x (v), column b along z (u); indexed triangles per lattice
//    cell (a,b),(a+1,b),(a,b+1) then (a,b+1),(a+1,b),(a+1,b+1), in row order,
//    which are the triangles of GL's evaluator mesh strips in their order.
//  - flat chunk pieces (level of detail): vertices shared, drawn with flat
//    shading: the last vertex of each triangle carries its normal and
//    colour. Set A, one vertex per point (m, k) of the piece, row m along x,
//    holds triangle 0 of cell (m, k); set B, after it, holds at (m + 1, k + 1)
//    triangle 1 of cell (m, k). Triangle 0 is A(m+1,k) A(m,k+1) A(m,k) and
//    triangle 1 A(m,k+1) A(m+1,k) B(m+1,k+1): the grid's triangles, turned.
//    Smooth ones (painted in the relief look, smooth shaded) have set A only,
//    triangle 1 ending in A(m+1,k+1): a second copy of each point would only
//    double what GL transforms.
//    Outline pieces hold instead line indices, each line's last vertex
//    carrying the colour, every edge once: per cell A(m+1,k)-A(m,k+1),
//    A(m,k+1)-B(m+1,k+1), A(m+1,k)-B(m+1,k+1), then A(m+1,k)-A(m,k) in the
//    first column (k = 0) and A(m,k+1)-A(m,k) in the first row (m = 0).
//  - skirts (appendSkirts, for chunk pieces): two triangles per coarse edge
//    segment on the sides asked for, hanging skirtDepth below the edge, so
//    chunks of different resolution leave no gap between them. Kept apart
//    from the pieces, whose compiled copies then never change with their
//    neighbours' levels.
#ifndef TERRAINMESH_H
#define TERRAINMESH_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "bezierPatch.h"
#include "heightField.h"

struct meshVertex {
    float position[3];
    float normal[3];
    std::uint8_t colour[4];   // (0,0,255,255) blue or (0,255,0,255) green
};

struct meshPiece {
    std::vector<meshVertex> vertices;
    std::vector<std::uint32_t> triangles;   // indexed pieces; empty for whole flat ones
    std::vector<std::uint32_t> lines;       // outline pieces
    bool flatShaded = false;                // the last vertex of each primitive counts
    std::size_t surfaceTriangles = 0;       // the land's triangles, an outline piece's too
    std::size_t allTriangles = 0;           // those drawn as triangles: 0 for outline pieces
    // Names this piece among every piece the mesh has built, never reused: the
    // renderer keys what it keeps for the piece by it. Once a chunk piece is
    // compiled its arrays may be released: GL holds a copy.
    std::uint64_t id = 0;
    bool painted = false;                   // per-vertex relief colours and smooth normals

    std::size_t triangleCount() const { return allTriangles; }
    std::size_t bytes() const
    {
        return vertices.capacity() * sizeof(meshVertex) +
               (triangles.capacity() + lines.capacity()) * sizeof(std::uint32_t);
    }
};

class reliefLook;

// Which sides of a region get a skirt: bits for i = first, i = last, j = first, j = last.
enum skirtSides { skirtLowI = 1, skirtHighI = 2, skirtLowJ = 4, skirtHighJ = 8 };

class terrainMesh {
public:
    // Below this depth the whole landscape is drawn at full resolution; from it
    // on, by chunks at a level of detail (terrainLod).
    static const int lodStartDepth = 7;
    static const int bezierSteps = 30;   // single-patch lattice: 31 x 31 samples
    // The largest landscape drawn as one Bezier patch; larger ones are tiled.
    static const int singlePatchDepth = 4;
    static const int tileCells = 16;     // cells per side of one tile

    // The evaluated Bezier surface: latticeSide^2 samples, [a * latticeSide + b],
    // until keepTileEdgesOnly() (then empty, latticeSide kept).
    std::vector<patchSample> lattice;
    int latticeSide = 0;
    // Whole-landscape pieces, built below lodStartDepth only.
    meshPiece flat;
    meshPiece smooth;

    // Forgets the last landscape's pieces (their ids go to dropped());
    // nothing is ready until prepared again.
    void reset(const heightField& field);
    // The flat pieces (whole below lodStartDepth) and the Bezier samples with
    // their whole piece, each built once per landscape.
    void prepareFlat(const heightField& field);
    void prepareSmooth(const heightField& field);
    bool flatReady() const { return flatDone; }
    bool smoothReady() const { return smoothDone; }
    bool usesLod() const { return lod; }

    // Samples the field's Bezier surface: one patch through all points at
    // depth <= singlePatchDepth on a 31 x 31 lattice, else one patch per
    // tileCells x tileCells block sampled at every grid point.
    static void evaluateSurface(const heightField& field, std::vector<patchSample>& lattice,
                                int& side);

    // The whole landscape's flat triangles, with the stored normals.
    static void buildFlat(const heightField& field, meshPiece& out);
    // The flat triangles of the cells (i0 + step * m, j0 + step * n),
    // m, n < span / step, as a flat-shaded chunk piece or its outlines: each
    // coarse cell's corners are grid points step apart. At step 1 the stored
    // normals are used, otherwise each coarse triangle's own. A smooth piece
    // leaves every vertex's normal up and colour green, for painting.
    static void buildFlatShared(const heightField& field, int i0, int j0, int span, int step,
                                bool outlines, meshPiece& out, bool smooth = false);
    // Smooth triangles over lattice samples, with the same region meaning.
    static void buildSmooth(const std::vector<patchSample>& lattice, int side, int i0, int j0,
                            int span, int step, meshPiece& out);
    // The same piece of whole tiles, once only their edges are kept: the
    // tiles it covers are evaluated for it. Level-of-detail depths only.
    void buildSmoothFromTiles(const heightField& field, int i0, int j0, int span, int step,
                              meshPiece& out) const;
    // Tile (ti, tj)'s samples a < rows, b < columns, as evaluateSurface writes them.
    static void evaluateTile(const heightField& field, int ti, int tj, patchSample* out,
                             std::ptrdiff_t rowStride, int rows, int columns);

    // From the level-of-detail depth, the whole lattice is needed only to
    // build the level of detail and a new landscape's first pieces. Then only
    // the samples on tile edges (those skirts hang from) stay, and each later
    // smooth piece evaluates its own tiles: an eighth of the memory at depth
    // 10. No effect below.
    void keepTileEdgesOnly();
    // Sample (a, b) of the surface: any while the lattice is whole, one on a
    // tile edge (a or b a multiple of tileCells) after keepTileEdgesOnly().
    const patchSample& surfaceSample(int a, int b) const;
    // What the surface's samples take now, in bytes.
    std::size_t surfaceBytes() const;

    // The skirts a chunk piece of that region (kind 0 flat, 1 smooth) needs on
    // the given sides: each side's points as the piece has them, then their
    // feet skirtDepth lower, appended to out's vertices and triangles. Flat
    // skirts end each triangle in a foot with its segment's colour and an
    // upward normal; smooth ones copy the samples' normals. With a look set,
    // points and feet take their point's relief colour (and smooth normal,
    // for flat pieces), as the look's pieces do. Drawn apart from its piece,
    // a skirt can come and go as the levels around change while the piece
    // stays as it is.
    void appendSkirts(const heightField& field, int kind, int i0, int j0, int span, int step,
                      int skirts, float skirtDepth, meshPiece& out) const;

    // Line indices for the outlines of the first `triangles` flat triangles.
    const std::vector<std::uint32_t>& outlinePattern(std::size_t triangles);

    // A chunk's piece at one level, built on first use and kept while the
    // cache stays within its budget (kind 0 flat, 1 smooth, 2 outlines). Every
    // argument that shapes the piece tells cached pieces apart.
    meshPiece& chunkPiece(const heightField& field, int kind, int i0, int j0, int span, int step);
    // Drops the pieces used longest ago until the cache is within budget;
    // pieces used in the current frame stay. Then starts a new frame.
    void endFrame();
    std::size_t cachedBytes() const { return cacheBytes; }
    // Drops every chunk piece, so the next frame builds what it needs afresh.
    void clearCache();
    std::size_t cacheBudget = std::size_t(40) << 20;
    // When set, every surface piece built is painted in the relief look
    // (outlines keep their colours); set before reset() so nothing is mixed.
    const reliefLook* look = nullptr;

    // Ids of the pieces dropped since the renderer last took them, so that it
    // frees what it keeps for them.
    std::vector<std::uint64_t>& dropped() { return droppedIds; }

private:
    struct pieceKey {
        int kind, i0, j0, span, step;
        bool operator==(const pieceKey& o) const
        {
            return kind == o.kind && i0 == o.i0 && j0 == o.j0 && span == o.span && step == o.step;
        }
    };
    struct keyHash {
        std::size_t operator()(const pieceKey& k) const;
    };
    struct cachedPiece {
        meshPiece piece;
        std::size_t bytes = 0;   // as built, whether or not released since
        std::uint64_t lastFrame = 0;
    };
    bool lod = false;
    bool flatDone = false, smoothDone = false;
    std::vector<std::uint32_t> outlines;
    // After keepTileEdgesOnly(): lattice rows and columns t * tileCells, [t * latticeSide + along].
    std::vector<patchSample> edgeRows, edgeColumns;
    std::unordered_map<pieceKey, cachedPiece, keyHash> cache;
    std::size_t cacheBytes = 0;
    std::uint64_t frame = 1;
    std::uint64_t lastId = 0;
    std::vector<std::uint64_t> droppedIds;

    static void smoothTriangles(int n, meshPiece& out);
    void drop(meshPiece& piece);
    void name(meshPiece& piece) { piece.id = ++lastId; }
};

#endif
