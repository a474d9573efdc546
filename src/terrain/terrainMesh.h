// terrainMesh: what each drawing mode draws, built once per landscape from the
// height field, without GL. Layout of every piece:
//  - whole flat pieces (triangles and outlines): three vertices per triangle, no
//    sharing, each carrying its triangle's normal and colour. Cells in grid
//    order (i outer, j inner), two triangles each: (i,j) (i+1,j) (i,j+1), then
//    (i+1,j+1) (i,j+1) (i+1,j), both split along the diagonal (i+1,j)-(i,j+1).
//    Outlines reuse the vertices: triangle t is the lines 3t-3t+1, 3t+1-3t+2,
//    3t+2-3t (outlinePattern()).
//  - smooth pieces (the Bezier surface): one vertex per lattice sample, lattice
//    row a along x (v), column b along z (u); indexed triangles per lattice
//    cell (a,b),(a+1,b),(a,b+1) then (a,b+1),(a+1,b),(a+1,b+1), in row order,
//    which are the triangles of GL's evaluator mesh strips in their order.
//  - flat level-of-detail pieces (chunks and merged squares of them;
//    pieceKind::flat and ::outline, pieceBuilders.h): vertices shared, drawn
//    with flat shading: the last vertex of each triangle carries its normal
//    and colour. Set A, one vertex per point (m, k) of the piece, row m along x,
//    holds triangle 0 of cell (m, k); set B, after it, holds at (m + 1, k + 1)
//    triangle 1 of cell (m, k). Triangle 0 is A(m+1,k) A(m,k+1) A(m,k) and
//    triangle 1 A(m,k+1) A(m+1,k) B(m+1,k+1): the grid's triangles, turned.
//    Painted ones (in the relief look, smooth shaded) have set A only,
//    triangle 1 ending in A(m+1,k+1): a second copy of each point would only
//    double what GL transforms.
//    Outline pieces hold instead line indices, each line's last vertex
//    carrying the colour, every edge once: per cell A(m+1,k)-A(m,k+1),
//    A(m,k+1)-B(m+1,k+1), A(m+1,k)-B(m+1,k+1), then A(m+1,k)-A(m,k) in the
//    first column (k = 0) and A(m,k+1)-A(m,k) in the first row (m = 0).
//  - adaptive level-of-detail pieces (adaptivePieces.h): a restricted
//    quadtree's leaves, each square two triangles split as the grid's cells
//    are, or three to six where a neighbour's side midpoint joins it. Flat
//    ones have three vertices per triangle carrying its normal and colour,
//    drawn as arrays; painted, smooth and outline ones one vertex per
//    point, outlines every edge of the piece once. Pieces meet without
//    cracks and need no skirts.
//  - skirts (pieceSkirts.h, for level-of-detail pieces): two triangles per
//    coarse edge segment on the sides asked for, hanging skirtDepth below the
//    edge, so pieces of different resolution leave no gap between them.
//    Kept apart from the pieces, whose compiled copies then never change
//    with their neighbours' levels.
#ifndef TERRAINMESH_H
#define TERRAINMESH_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "blockLevels.h"
#include "heightField.h"
#include "meshPiece.h"
#include "pieceCache.h"
#include "pieceRegion.h"
#include "pieceSkirts.h"
#include "restrictedQuadtree.h"
#include "surfaceSamples.h"

class reliefLook;
class workCrew;

class terrainMesh {
public:
    // Below this depth the whole landscape is drawn at full resolution; from it
    // on, by chunks at a level of detail (terrainLod).
    static const int lodStartDepth = 7;

    // The Bezier surface's samples, once prepareSmooth() has run.
    surfaceSamples surface;
    // When set, called on the surface once sampled, before any piece takes
    // its samples (an endless world's tile matches its border's normals to
    // the tiles beside it).
    std::function<void(surfaceSamples&)> adjustSurface;
    // Whole-landscape pieces, built below lodStartDepth only.
    meshPiece flat;
    meshPiece smooth;

    // Forgets the last landscape's pieces (their ids go to dropped());
    // nothing is ready until prepared again.
    void reset(const heightField& field);
    // The same, for a mesh about to be replaced by one prepared elsewhere.
    void forget();
    // The flat pieces (whole below lodStartDepth) and the Bezier samples with
    // their whole piece, each built once per landscape.
    void prepareFlat(const heightField& field);
    void prepareSmooth(const heightField& field);
    bool flatReady() const { return flatDone; }
    bool smoothReady() const { return smoothDone; }
    bool usesLod() const { return lod; }

    // From the level-of-detail depth, the whole lattice is needed only to
    // build the level of detail and a new landscape's first pieces. Then only
    // the samples on tile edges (those skirts hang from) stay, and each later
    // smooth piece evaluates its own tiles. No effect below.
    void keepTileEdgesOnly();
    // What the surface's samples take now, in bytes.
    std::size_t surfaceBytes() const { return surface.bytes(); }

    // The skirts a level-of-detail piece of that region (flat or smooth) needs on the
    // given sides (skirtSides bits), as appendSkirts in pieceSkirts.h builds
    // them, in this mesh's look. Drawn apart from its piece, a skirt can come
    // and go as the levels around change while the piece stays as it is.
    void appendSkirts(const heightField& field, const pieceRegion& region, int skirts,
                      float skirtDepth, meshPiece& out) const;

    // Line indices for the outlines of the first `triangles` flat triangles,
    // outlineIndices per triangle (its three lines).
    static const int outlineIndices = 6;
    const std::vector<std::uint32_t>& outlinePattern(std::size_t triangles);

    // The level of detail's piece of that region (a chunk or a merged square
    // of them, at one level), built on first use and kept while the cache
    // stays within its budget.
    meshPiece& lodPiece(const heightField& field, const pieceRegion& region);
    // The adaptive piece of that region (step 0, its layout named): the
    // tree's leaves over it under the blocks' levels, built on first use.
    meshPiece& lodPiece(const heightField& field, const pieceRegion& region, const restrictedQuadtree& tree,
                        const blockLevels& levels);
    // The adaptive pieces of those regions the cache does not hold, built
    // together on the crew's threads and kept, each as lodPiece would build
    // it alone: a frame that needs hundreds of new pieces (the first at rest,
    // the first after the bound changes) does not wait for their sum. Then
    // use(r) for each region r in order, as soon as its piece is kept (or
    // at once when it was held already), while the crew builds the pieces
    // after it: drawing the first pieces overlaps building the rest. Returns
    // how many were built.
    std::size_t buildAdaptivePieces(const heightField& field, const std::vector<pieceRegion>& regions,
                                    const restrictedQuadtree& tree, const blockLevels& levels, workCrew& crew,
                                    const std::function<void(std::size_t)>& use = {});
    // Drops the pieces used longest ago until the cache is within budget;
    // pieces used in the current frame stay. Then starts a new frame.
    void endFrame() { cache.endFrame(cacheBudget, droppedIds); }
    // Drops the pieces used longest ago until the cache takes at most budget
    // bytes, between frames (pieceCache::trim): many meshes sharing one budget.
    void trimCache(std::size_t budget, bool keepLastFrame) { cache.trim(budget, keepLastFrame, droppedIds); }
    std::size_t cachedBytes() const { return cache.bytes(); }
    // Drops every level-of-detail piece, so the next frame builds what it needs afresh.
    void clearCache() { cache.clear(droppedIds); }
    std::size_t cacheBudget = std::size_t(40) << 20;
    // When set, every surface piece built is painted in the relief look
    // (outlines keep their colours); set before reset() so nothing is mixed.
    const reliefLook* look = nullptr;
    bool painted() const { return look != nullptr; }

    // Ids of the pieces dropped since the renderer last took them, so that it
    // frees what it keeps for them.
    std::vector<std::uint64_t>& dropped() { return droppedIds; }

private:
    bool lod = false;
    bool flatDone = false, smoothDone = false;
    std::vector<std::uint32_t> outlines;
    pieceCache cache;
    std::vector<std::uint64_t> droppedIds;

    meshPiece buildPiece(const heightField& field, const pieceRegion& region) const;
    meshPiece buildAdaptivePiece(const heightField& field, const pieceRegion& region,
                                 const restrictedQuadtree& tree, const blockLevels& levels) const;
    void drop(meshPiece& piece);
    // Ids are unique over every mesh of the process: a mesh prepared beside
    // the view takes the place of the one a renderer holds lists for.
    static void name(meshPiece& piece);
};

#endif
