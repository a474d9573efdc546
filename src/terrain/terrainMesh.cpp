// terrainMesh: builds the arrays each drawing mode draws, once per landscape,
// and the pieces the level of detail asks for, on first use.
#include "terrainMesh.h"

#include <atomic>

#include "adaptivePieces.h"
#include "pieceBuilders.h"
#include "piecePainting.h"
#include "reliefLook.h"
#include "workCrew.h"

// Puts the piece's id on the dropped list, from which the renderer learns what to free. The
// piece's arrays are left alone, so the caller still has to replace or clear them.
void terrainMesh::drop(meshPiece& piece)
{
    if (piece.id)
        droppedIds.push_back(piece.id);
    // Id 0 marks a piece without a name, so dropping the same piece twice records its id once.
    piece.id = 0;
}

void terrainMesh::name(meshPiece& piece)
{
    // Atomic because meshes may be prepared on different threads. The increment comes first, so
    // the first id is 1 and 0 stays free for unnamed pieces.
    static std::atomic<std::uint64_t> lastId{0};
    piece.id = ++lastId;
}

void terrainMesh::reset(const heightField& field)
{
    forget();
    lod = field.depth() >= lodStartDepth;
}

void terrainMesh::forget()
{
    // The ids must be recorded before the fresh pieces are assigned below, which would wipe them
    // and leave the renderer holding what it kept for them.
    drop(flat);
    drop(smooth);
    clearCache();
    flat = meshPiece();
    smooth = meshPiece();
    surface.clear();
    flatDone = smoothDone = false;
}

void terrainMesh::prepareFlat(const heightField& field)
{
    if (!lod) {
        buildFlat(field, flat);
        name(flat);
        if (look)
            paintPiece(*look, flat, true, false);
    }
    // Set at level-of-detail depths too, where nothing is built here: lodPiece makes those pieces
    // on demand.
    flatDone = true;
}

void terrainMesh::prepareSmooth(const heightField& field)
{
    surface.evaluate(field);
    if (adjustSurface)
        adjustSurface(surface);
    if (!lod) {
        // One piece over the whole lattice at step 1; its span counts cells, one fewer than the
        // samples on a side.
        buildSmoothPiece(surface.lattice, surface.side,
                         {pieceKind::smooth, 0, 0, surface.side - 1, 1}, smooth);
        name(smooth);
        if (look)
            paintPiece(*look, smooth, false, true);
    }
    smoothDone = true;
}

void terrainMesh::keepTileEdgesOnly()
{
    if (lod)
        surface.keepTileEdgesOnly();
}

void terrainMesh::appendSkirts(const heightField& field, const pieceRegion& region, int skirts,
                               float skirtDepth, meshPiece& out) const
{
    ::appendSkirts(field, surface, look, region, skirts, skirtDepth, out);
}

const std::vector<std::uint32_t>& terrainMesh::outlinePattern(std::size_t triangles)
{
    // The list only grows, continuing after the triangles it already holds; triangle 2, for
    // example, adds 6, 7, 7, 8, 8, 6. After a larger request it is longer than asked for, so
    // callers must limit their draw to their own triangle count.
    for (std::uint32_t t = std::uint32_t(outlines.size() / outlineIndices); t < triangles; t++) {
        const std::uint32_t v = 3 * t;
        outlines.insert(outlines.end(), {v, v + 1, v + 1, v + 2, v + 2, v});
    }
    return outlines;
}

meshPiece& terrainMesh::lodPiece(const heightField& field, const pieceRegion& region)
{
    if (meshPiece* kept = cache.find(region))
        return *kept;
    meshPiece piece = buildPiece(field, region);
    name(piece);
    return cache.keep(region, std::move(piece));
}

// In the relief look flat pieces are built to be painted, and every surface
// piece is painted from its grid points (tiles sample every grid point).
meshPiece terrainMesh::buildPiece(const heightField& field, const pieceRegion& region) const
{
    meshPiece piece;
    switch (region.kind) {
    case pieceKind::flat:
        if (look)
            buildPaintedPiece(field, region, piece);
        else
            buildFlatPiece(field, region, piece);
        break;
    case pieceKind::outline:
        buildOutlinePiece(field, region, piece);
        // Returns before the painting below, so outlines keep their own colours.
        return piece;
    case pieceKind::smooth:
        if (surface.whole())
            buildSmoothPiece(surface.lattice, surface.side, region, piece);
        else
            buildSmoothPieceFromTiles(field, surface, region, piece);
        break;
    }
    if (look)
        paintPiece(*look, piece, true, region.kind == pieceKind::smooth);
    return piece;
}

meshPiece& terrainMesh::lodPiece(const heightField& field, const pieceRegion& region, const restrictedQuadtree& tree,
                                 const blockLevels& levels)
{
    // The levels are not compared here: the region's layout must already name the leaves they
    // give, or a piece with other leaves would be returned.
    if (meshPiece* kept = cache.find(region))
        return *kept;
    meshPiece piece = buildAdaptivePiece(field, region, tree, levels);
    name(piece);
    return cache.keep(region, std::move(piece));
}

std::size_t terrainMesh::buildAdaptivePieces(const heightField& field, const std::vector<pieceRegion>& regions,
                                             const restrictedQuadtree& tree, const blockLevels& levels,
                                             workCrew& crew, const std::function<void(std::size_t)>& use)
{
    std::vector<std::size_t> missing;   // indices into regions
    for (std::size_t r = 0; r < regions.size(); r++)
        if (!cache.find(regions[r]))
            missing.push_back(r);
    // Sized before the crew starts, so each job writes its own element and the vector never
    // reallocates under the threads.
    std::vector<meshPiece> built(missing.size());
    std::size_t kept = 0, used = 0;
    // Calls use for the regions not yet reached, up to end. With five regions and 1 and 3 missing,
    // keeping piece 1 is preceded by use(0) and followed by use(1); piece 3 brings use(2) and
    // use(3), and the last call below use(4).
    auto useUpTo = [&](std::size_t end) {
        for (; used < end; used++)
            if (use)
                use(used);
    };
    // A view whose pieces are all built, as at rest, wakes no helper.
    if (missing.empty()) {
        useUpTo(regions.size());
        return 0;
    }
    crew.runInOrder(
        int(missing.size()),
        [&](int n) { built[std::size_t(n)] = buildAdaptivePiece(field, regions[missing[std::size_t(n)]], tree, levels); },
        // Named and kept on this thread, in the regions' order, as one by
        // one (a region asked for twice is kept once).
        [&](int n) {
            const std::size_t r = missing[std::size_t(n)];
            useUpTo(r);
            // A repeated region was missing both times and so built twice; the later copy is
            // discarded unnamed and not counted.
            if (!cache.find(regions[r])) {
                name(built[std::size_t(n)]);
                cache.keep(regions[r], std::move(built[std::size_t(n)]));
                kept++;
            }
            useUpTo(r + 1);
        });
    useUpTo(regions.size());
    return kept;
}

meshPiece terrainMesh::buildAdaptivePiece(const heightField& field, const pieceRegion& region,
                                          const restrictedQuadtree& tree, const blockLevels& levels) const
{
    quadtreeLeaves leaves;
    tree.leaves(region.i0, region.j0, region.span, levels, leaves);
    meshPiece piece;
    switch (region.kind) {
    case pieceKind::flat:
        if (look)
            buildAdaptivePainted(field, tree, leaves, piece);
        else
            buildAdaptiveFlat(field, tree, leaves, piece);
        break;
    case pieceKind::outline:
        buildAdaptiveOutline(field, tree, leaves, piece);
        return piece;
    case pieceKind::smooth:
        buildAdaptiveSmooth(field, surface, tree, leaves, piece);
        break;
    }
    if (look)
        paintPiece(*look, piece, true, region.kind == pieceKind::smooth);
    return piece;
}
