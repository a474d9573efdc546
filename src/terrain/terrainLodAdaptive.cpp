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
    levels.level.assign(blockBoxes.size(), blockLevels::unbound);
    for (std::size_t k = 0; k < blockBoxes.size(); k++) {
        const lodBox& box = blockBoxes[k];
        if (frustum.place(box) != lodFrustum::outside)
            levels.level[k] = std::uint8_t(blockLevels::coarsestWithin(verticalPixels(camera, box), pixelError));
    }
    levels.summarise();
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
