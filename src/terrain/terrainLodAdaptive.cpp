// terrainLod: the adaptive choice, each block in view at its own level of the
// error ladder and the grid's restricted quadtree under those levels, cut
// into the pieces drawn.
#include "terrainLod.h"

#include <algorithm>
#include <cstdint>

int terrainLod::levelBand(int ladderLevel)
{
    // Three doublings of the error per colour after the exact level.
    const int perBand = 3 * int(blockLevels::stepsPerDoubling);
    return ladderLevel == 0 ? 0 : std::min(levelCount - 1, 1 + (ladderLevel - 1) / perBand);
}

std::vector<terrainLod::choice> terrainLod::selectAdaptive(const lodCamera& camera, float pixelError,
                                                           blockLevels& levels, bool merge) const
{
    std::vector<choice> chosen;
    levelsFor(camera, pixelError, levels);
    if (nodes.empty())
        return chosen;
    const lodFrustum frustum(camera);
    double eye[3];
    camera.eyePosition(eye);
    choosePieces(0, {frustum, levels, merge, eye}, false, chosen);
    return chosen;
}

// Each block in view at the coarsest ladder level within the bound where it
// stands; the rest ask for nothing, so that they make no block in view finer.
void terrainLod::levelsFor(const lodCamera& camera, float pixelError, blockLevels& levels) const
{
    const lodFrustum frustum(camera);
    levels.perSide = blocksPerSide;
    levels.blockCells = blockCells;
    levels.clipSpan = 0;
    levels.level.assign(blockLayers.empty() ? 0 : blockLayers[0].boxes.size(), blockLevels::unbound);
    if (!blockLayers.empty())
        levelsWithin({camera, frustum, pixelError}, blockLayers.size() - 1, 0, 0, false, levels);
    levels.summarise();
}

// The blocks of a layer's box (layer 0: a block) in view take their level.
// A box within another lies outside the frustum when that one does, and
// inside when that one does (the same sums, each term no larger, or no
// smaller): a box wholly out of view holds no block in view, and one wholly
// in view no block out of it, so the levels are those of testing each block.
void terrainLod::levelsWithin(const blockView& v, std::size_t layer, int a, int b, bool wholeInView,
                              blockLevels& levels) const
{
    const boxLayer& here = blockLayers[layer];
    const lodBox& box = here.boxes[std::size_t(a * here.side + b)];
    if (!wholeInView) {
        const lodFrustum::side placed = v.frustum.place(box);
        if (placed == lodFrustum::outside)
            return;
        wholeInView = placed == lodFrustum::inside;
    }
    if (layer == 0) {
        levels.at(a, b) = std::uint8_t(blockLevels::coarsestWithin(verticalPixels(v.camera, box), v.pixelError));
        return;
    }
    const int finer = blockLayers[layer - 1].side;
    for (int i = 2 * a; i < std::min(finer, 2 * a + 2); i++)
        for (int j = 2 * b; j < std::min(finer, 2 * b + 2); j++)
            levelsWithin(v, layer - 1, i, j, wholeInView, levels);
}

// A square is one piece when it is drawn whole, when it is a chunk, or when
// it lies wholly in view and is small enough to merge; else its quarters
// choose, nearest first.
void terrainLod::choosePieces(int index, const adaptiveView& v, bool wholeInView, std::vector<choice>& chosen) const
{
    const node& n = nodes[std::size_t(index)];
    if (!wholeInView) {
        const lodFrustum::side placed = v.frustum.place(n.box);
        if (placed == lodFrustum::outside)
            return;
        wholeInView = placed == lodFrustum::inside;
    }
    const square& c = squareList[std::size_t(n.square)];
    if (n.child[0] < 0 || !tree.splits(c.i0, c.j0, c.span, v.levels) ||
        (v.merge && wholeInView && c.span <= mergedCells)) {
        const int block = v.levels.blockCells;
        int finest = blockLevels::unbound;
        for (int bi = c.i0 / block; bi < (c.i0 + c.span) / block; bi++)
            for (int bj = c.j0 / block; bj < (c.j0 + c.span) / block; bj++)
                finest = std::min(finest, int(v.levels.at(bi, bj)));
        chosen.push_back({n.square, levelBand(finest), layoutOf(c, n.square, v.levels)});
        return;
    }
    for (int q : nearestFirst(n, v.eye))
        choosePieces(n.child[q], v, wholeInView, chosen);
}

// A square's leaves depend on the levels of the blocks within twice its
// size of it: its squares' splits reach their own size beyond them, and the
// midpoints they take come from neighbours of their size, whose splits reach
// as far again. The levels there are summed into a key; the layout is walked
// only when the key changes.
std::uint64_t terrainLod::layoutOf(const square& c, int index, const blockLevels& levels) const
{
    const int block = levels.blockCells, n = levels.perSide;
    auto first = [&](int from) { return std::max(0, (from - 2 * c.span) / block); };
    auto last = [&](int from) { return std::min(n - 1, (from + 3 * c.span - 1) / block); };
    std::uint64_t key = 0xcbf29ce484222325ull;
    for (int bi = first(c.i0); bi <= last(c.i0); bi++)
        for (int bj = first(c.j0); bj <= last(c.j0); bj++)
            key = (key ^ levels.at(bi, bj)) * 0x100000001b3ull;
    knownLayout& known = layouts[std::size_t(index)];
    if (known.levels != key || known.layout == 0) {
        known.levels = key;
        known.layout = tree.layout(c.i0, c.j0, c.span, levels);
    }
    return known.layout;
}

std::size_t terrainLod::adaptiveTriangles(const std::vector<choice>& chosen, const blockLevels& levels) const
{
    std::size_t triangles = 0;
    std::vector<restrictedQuadtree::leaf> leaves;
    for (const choice& c : chosen) {
        const square& s = squareList[std::size_t(c.square)];
        leaves.clear();
        tree.leaves(s.i0, s.j0, s.span, levels, leaves);
        for (const auto& l : leaves)
            triangles += std::size_t(restrictedQuadtree::trianglesOf(l));
    }
    return triangles;
}
