// terrainLod: chunk errors measured once per landscape against the full grid;
// the per-frame choice walks the quadtree, culling whole subtrees at once.
#include "terrainLod.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>

#include "parallelRows.h"
#include "terrainMesh.h"

namespace {
// The points build() measures: point (i, j) at first[(i * side + j) * stride].
struct gridPoints {
    const float* first;
    std::size_t stride;   // in floats
    int side;

    const float* at(int i, int j) const
    {
        return &first[(std::size_t(i) * std::size_t(side) + std::size_t(j)) * stride];
    }
};

// Largest height difference between the chunk's points and the coarse
// surface through every step-th of them, split along the grid's diagonals
// ((1, 0) to (0, 1) in each coarse cell).
float coarseError(const gridPoints& grid, int i0, int j0, int span, int step)
{
    auto y = [&](int i, int j) { return grid.at(i, j)[1]; };
    const float inverse = 1.0f / float(step);
    float error = 0;
    for (int ci = i0; ci < i0 + span; ci += step)
        for (int cj = j0; cj < j0 + span; cj += step) {
            const float h00 = y(ci, cj), h10 = y(ci + step, cj), h01 = y(ci, cj + step),
                        h11 = y(ci + step, cj + step);
            for (int di = 0; di <= step; di++)
                for (int dj = 0; dj <= step; dj++) {
                    const float fi = float(di) * inverse, fj = float(dj) * inverse;
                    const float coarse = di + dj <= step
                                             ? h00 + fi * (h10 - h00) + fj * (h01 - h00)
                                             : h11 + (1 - fi) * (h01 - h11) + (1 - fj) * (h10 - h11);
                    error = std::max(error, std::fabs(y(ci + di, cj + dj) - coarse));
                }
        }
    return error;
}

// The chunk of span cells a side from grid point (i0, j0): its box and floor
// (skirts not yet hung) and its error per level.
terrainLod::square measuredChunk(const gridPoints& grid, int i0, int j0, int span)
{
    terrainLod::square c{};
    c.i0 = i0;
    c.j0 = j0;
    c.span = span;
    c.box = emptyBox();
    for (int i = i0; i <= i0 + span; i++)
        for (int j = j0; j <= j0 + span; j++)
            c.box.include(grid.at(i, j));
    c.floor = c.box.low[1];
    for (int level = 1; level < terrainLod::levelCount && (1 << level) <= span; level++)
        c.error[level] = coarseError(grid, i0, j0, span, 1 << level);
    // A coarser level never claims to be closer than a finer one.
    for (int level = 1; level < terrainLod::levelCount; level++) {
        if ((1 << level) > span)
            c.error[level] = 1e30f;
        c.error[level] = std::max(c.error[level], c.error[level - 1]);
    }
    return c;
}

using eyeCorners = std::array<std::array<double, 3>, 8>;

// The box's eight corners in eye space.
eyeCorners cornersInEye(const lodCamera& camera, const lodBox& box)
{
    eyeCorners corners;
    for (int k = 0; k < 8; k++)
        corners[std::size_t(k)] = camera.toEye(box.x(k), box.y(k), box.z(k));
    return corners;
}

// The smallest eye depth of the corners, never below the near plane.
double nearestOf(const lodCamera& camera, const eyeCorners& corners)
{
    double nearest = 1e300;
    for (const auto& e : corners)
        nearest = std::min(nearest, -e[2]);
    return std::max(nearest, camera.nearPlane());
}
}

void terrainLod::build(const float* positions, std::size_t byteStride, int side)
{
    assert(byteStride % sizeof(float) == 0 && byteStride >= 3 * sizeof(float));
    const gridPoints grid{positions, byteStride / sizeof(float), side};
    const int cells = side - 1;
    perSide = std::max(1, cells / chunkCells);
    const int span = cells / perSide;
    squareList.assign(std::size_t(leaves()), square());
    squareList.reserve(squareList.size() * 2);   // larger squares follow: fewer than a third more
    // Each chunk's box and errors are its own: rows of chunks go in parallel.
    parallelRows(perSide, side >= 257, [&](int ci) {
        for (int cj = 0; cj < perSide; cj++) {
            square& c = squareList[std::size_t(ci * perSide + cj)];
            c = measuredChunk(grid, ci * span, cj * span, span);
            c.skirts = sidesWithNeighbour(ci, cj, 1);
        }
    });
    // Skirts reach the neighbours' errors: all of them measured first.
    for (int ci = 0; ci < perSide; ci++)
        for (int cj = 0; cj < perSide; cj++)
            hangSkirts(squareList[std::size_t(ci * perSide + cj)], ci, cj, 1);
    nodes.clear();
    buildNode(0, 0, perSide);
    tree.build(positions, byteStride, side);
    measureBlocks(positions, byteStride, side);
    layouts.assign(squareList.size(), knownLayout());
    static std::atomic<std::uint64_t> builds{0};
    built = ++builds;
}

// The skirtSides of the square of count x count chunks from chunk (ci0, cj0)
// that have a neighbour.
int terrainLod::sidesWithNeighbour(int ci0, int cj0, int count) const
{
    return (ci0 > 0 ? skirtLowI : 0) | (ci0 + count < perSide ? skirtHighI : 0) |
           (cj0 > 0 ? skirtLowJ : 0) | (cj0 + count < perSide ? skirtHighJ : 0);
}

// A gap between neighbours is at most the sum of their errors: each skirt of
// the square s (count x count chunks from chunk (ci0, cj0)) reaches its own
// error plus the largest any chunk beside it can have, and its box reaches
// down to the deepest.
void terrainLod::hangSkirts(square& s, int ci0, int cj0, int count) const
{
    float neighbour = 0;
    for (int t = 0; t < count; t++) {
        neighbour = std::max({neighbour, largestError(ci0 - 1, cj0 + t), largestError(ci0 + count, cj0 + t),
                              largestError(ci0 + t, cj0 - 1), largestError(ci0 + t, cj0 + count)});
    }
    for (int level = 0; level < levelCount; level++)
        s.skirtDepth[level] = (s.error[level] < 1e29f ? s.error[level] : 0) + neighbour;
    if (s.skirts)
        s.box.low[1] -= *std::max_element(s.skirtDepth, s.skirtDepth + levelCount);
}

// The largest error chunk (ci, cj) has at any level it can be drawn at; 0
// outside the landscape.
float terrainLod::largestError(int ci, int cj) const
{
    if (ci < 0 || ci >= perSide || cj < 0 || cj >= perSide)
        return 0;
    const square& c = squareList[std::size_t(ci * perSide + cj)];
    float largest = 0;
    for (float e : c.error)
        if (e < 1e29f)
            largest = std::max(largest, e);
    return largest;
}

int terrainLod::buildNode(int ci0, int cj0, int count)
{
    const int index = int(nodes.size());
    nodes.push_back(node());
    node made;
    std::fill(made.child, made.child + 4, -1);
    if (count == 1) {
        made.square = ci0 * perSide + cj0;
    } else {
        const int half = count / 2;
        for (int q = 0; q < 4; q++)
            made.child[q] = buildNode(ci0 + (q & 1) * half, cj0 + (q >> 1) * half, half);
        made.square = addSquare(ci0, cj0, count, made.child);
    }
    made.box = squareList[std::size_t(made.square)].box;
    nodes[std::size_t(index)] = made;
    return index;
}

// The square of count x count chunks from chunk (ci0, cj0), over its four
// quarters' nodes: drawn at a level, it is exactly its chunks drawn at that
// level, less the skirts between them. Like a chunk's, its skirts reach its
// own error and the largest of any chunk beside it.
int terrainLod::addSquare(int ci0, int cj0, int count, const int child[4])
{
    square s = squareList[std::size_t(ci0 * perSide + cj0)];
    s.span *= count;
    std::fill(s.error, s.error + levelCount, 0.0f);
    for (int q = 0; q < 4; q++) {
        const square& part = squareList[std::size_t(nodes[std::size_t(child[q])].square)];
        s.box.include(part.box);
        s.floor = std::min(s.floor, part.floor);
        for (int level = 0; level < levelCount; level++)
            s.error[level] = std::max(s.error[level], part.error[level]);
    }
    s.skirts = sidesWithNeighbour(ci0, cj0, count);
    hangSkirts(s, ci0, cj0, count);
    squareList.push_back(s);
    return int(squareList.size()) - 1;
}

double terrainLod::pixelsPerUnit(const lodCamera& camera, double depth)
{
    // projection[5] is cot(fovy / 2): one unit at depth d spans that / d of half the viewport.
    return 0.5 * camera.viewport[3] * camera.projection[5] / depth;
}

bool terrainLod::inFrustum(const lodCamera& camera, const lodBox& box)
{
    return lodFrustum(camera).place(box) != lodFrustum::outside;
}

double terrainLod::farthestDistance(const lodCamera& camera, const lodBox& box)
{
    double farthest = 0;
    for (const auto& e : cornersInEye(camera, box))
        farthest = std::max(farthest, std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
    return farthest;
}

double terrainLod::nearestDepth(const lodCamera& camera, const lodBox& box)
{
    return nearestOf(camera, cornersInEye(camera, box));
}

// A point p and p + e up (e the error) are at eye depths D and D' and at
// screen offsets x / D and x' / D'. Their distance on screen is
// e |(sx (D ux + x uz), sy (D uy + y uz))| / (D D'), u the up direction in eye
// space and sx, sy pixels per unit at depth 1. The numerator over D is an
// affine function of where p falls on the screen (x / D, y / D), and the
// screen image of the box is the hull of its corners', so its norm is
// largest at a corner; D' is at least the box's nearest depth. (Bounding
// the numerator and both depths apart drew up to 5 % more triangles from
// a low viewpoint.)
double terrainLod::verticalPixels(const lodCamera& camera, const lodBox& box)
{
    const eyeCorners corners = cornersInEye(camera, box);
    const double nearest = nearestOf(camera, corners);
    const double nearPlane = camera.nearPlane();
    if (nearest <= nearPlane)
        return pixelsPerUnit(camera, nearPlane);   // partly clipped: as near as anything can be
    const double* m = camera.modelview;
    const double sx = 0.5 * camera.viewport[2] * camera.projection[0];
    const double sy = 0.5 * camera.viewport[3] * camera.projection[5];
    const double ux = m[4], uy = m[5], uz = m[6];
    // The largest square first: one root instead of eight.
    double widest = 0;
    for (const auto& e : corners) {
        const double depth = -e[2], across = sx * (ux + e[0] / depth * uz), up = sy * (uy + e[1] / depth * uz);
        widest = std::max(widest, across * across + up * up);
    }
    return std::sqrt(widest) / nearest;
}

std::vector<terrainLod::choice> terrainLod::select(const lodCamera& camera, float pixelError,
                                                   bool merge) const
{
    std::vector<choice> chosen;
    if (nodes.empty())
        return chosen;
    view v{camera, lodFrustum(camera), pixelError, merge, {}};
    camera.eyePosition(v.eye);
    visit(0, v, false, chosen);
    return chosen;
}

// The node's quarters in an order no line of sight from the eye goes
// against: the half, across one split, the eye is on, then the other; in
// each, the quarter on the eye's side of the other split first.
std::array<int, 4> terrainLod::nearestFirst(const node& n, const double eye[3]) const
{
    auto side = [&](int bit) {
        const node& base = nodes[std::size_t(n.child[0])];
        const node& other = nodes[std::size_t(n.child[bit])];
        const int axis = other.box.low[0] > base.box.low[0] ? 0 : 2;
        return eye[axis] >= double(other.box.low[axis]) ? bit : 0;
    };
    const int a = side(1), b = side(2);
    return {a | b, a | (2 - b), (1 - a) | b, (1 - a) | (2 - b)};
}

// Chooses for the node's chunks and says what the choices draw; a square
// whose chunks are all in view replaces their choices with its own when
// merging and the merge pays (see select). A chunk drawn finer than it needs
// stays within the bound: errors never grow towards finer levels.
terrainLod::visitTally terrainLod::visit(int index, const view& v, bool wholeInView,
                                         std::vector<choice>& chosen) const
{
    const node& n = nodes[std::size_t(index)];
    if (!wholeInView) {
        const lodFrustum::side placed = v.frustum.place(n.box);
        if (placed == lodFrustum::outside)
            return {-1, 0, 0};
        wholeInView = placed == lodFrustum::inside;   // so are the node's children
    }
    const square& c = squareList[std::size_t(n.square)];
    auto triangles = [&](int level) { return 2 * std::size_t(c.span >> level) * std::size_t(c.span >> level); };
    if (n.child[0] < 0) {
        const double scale = verticalPixels(v.camera, c.box);
        int level = 0;
        while (level + 1 < levelCount && c.error[level + 1] * scale <= v.pixelError)
            level++;
        chosen.push_back({n.square, level});
        return {level, triangles(level), 1};
    }
    // A square in view that is within the bound at the coarsest level: every
    // chunk in it would choose that level, and the squares merge up to it,
    // as the triangles stay the same and the draws fall. Its own box bounds
    // theirs and its errors are the largest of theirs.
    const int coarsest = levelCount - 1;
    if (wholeInView && v.merge && (c.span >> coarsest) <= mergedCells &&
        c.error[coarsest] * verticalPixels(v.camera, c.box) <= v.pixelError) {
        chosen.push_back({n.square, coarsest});
        return {coarsest, triangles(coarsest), 1};
    }
    const std::size_t first = chosen.size();
    visitTally all{levelCount, 0, 0};
    for (int q : nearestFirst(n, v.eye)) {
        const visitTally part = visit(n.child[q], v, wholeInView, chosen);
        all.finest = part.finest < 0 || all.finest < 0 ? -1 : std::min(all.finest, part.finest);
        all.triangles += part.triangles;
        all.draws += part.draws;
    }
    if (!v.merge || all.finest < 0 || (c.span >> all.finest) > mergedCells ||
        triangles(all.finest) > all.triangles + drawCost * (all.draws - 1))
        return all;
    chosen.resize(first);
    chosen.push_back({n.square, all.finest});
    return {all.finest, triangles(all.finest), 1};
}

std::vector<int> terrainLod::skirtsNeeded(const std::vector<choice>& chosen) const
{
    const int leafSpan = squareList.front().span;
    // Each chunk's level as drawn, alone or in a larger square; -1 where not drawn.
    std::vector<int> levelAt(std::size_t(leaves()), -1);
    for (const choice& c : chosen) {
        const square& k = squareList[std::size_t(c.square)];
        const int ci0 = k.i0 / leafSpan, cj0 = k.j0 / leafSpan, count = k.span / leafSpan;
        for (int ci = ci0; ci < ci0 + count; ci++)
            std::fill_n(levelAt.begin() + ci * perSide + cj0, count, c.level);
    }
    std::vector<int> needed(squareList.size(), 0);
    for (const choice& c : chosen) {
        const square& k = squareList[std::size_t(c.square)];
        const int ci0 = k.i0 / leafSpan, cj0 = k.j0 / leafSpan, count = k.span / leafSpan;
        // Only sides with a neighbour are asked about, so (ci, cj) is in the landscape.
        auto differs = [&](int ci, int cj) { return levelAt[std::size_t(ci * perSide + cj)] != c.level; };
        int sides = 0;
        for (int t = 0; t < count; t++) {
            if ((k.skirts & skirtLowI) && differs(ci0 - 1, cj0 + t))
                sides |= skirtLowI;
            if ((k.skirts & skirtHighI) && differs(ci0 + count, cj0 + t))
                sides |= skirtHighI;
            if ((k.skirts & skirtLowJ) && differs(ci0 + t, cj0 - 1))
                sides |= skirtLowJ;
            if ((k.skirts & skirtHighJ) && differs(ci0 + t, cj0 + count))
                sides |= skirtHighJ;
        }
        needed[std::size_t(c.square)] = sides;
    }
    return needed;
}

// The boxes of the blocks the adaptive levels are chosen for.
void terrainLod::measureBlocks(const float* positions, std::size_t byteStride, int side)
{
    const gridPoints grid{positions, byteStride / sizeof(float), side};
    const int cells = side - 1;
    blockCells = std::min(cells, std::max(4, cells / levelBlocks));
    blocksPerSide = std::max(1, cells / blockCells);
    std::vector<lodBox> blockBoxes(std::size_t(blocksPerSide) * std::size_t(blocksPerSide), emptyBox());
    for (int i = 0; i <= cells; i++)
        for (int j = 0; j <= cells; j++) {
            const int bi0 = std::max(0, (i - 1) / blockCells), bi1 = std::min(blocksPerSide - 1, i / blockCells);
            const int bj0 = std::max(0, (j - 1) / blockCells), bj1 = std::min(blocksPerSide - 1, j / blockCells);
            for (int bi = bi0; bi <= bi1; bi++)
                for (int bj = bj0; bj <= bj1; bj++)
                    blockBoxes[std::size_t(bi * blocksPerSide + bj)].include(grid.at(i, j));
        }
    blockLayers.assign(1, {blocksPerSide, std::move(blockBoxes)});
    measureBlockLayers();
}

// Each box of a layer holds its four (or fewer, at an odd side) of the
// layer before, from the blocks' own up to one box.
void terrainLod::measureBlockLayers()
{
    while (blockLayers.back().side > 1) {
        const boxLayer& finer = blockLayers.back();
        const int n = finer.side, m = (n + 1) / 2;
        boxLayer next{m, std::vector<lodBox>(std::size_t(m) * std::size_t(m), emptyBox())};
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                next.boxes[std::size_t((i / 2) * m + j / 2)].include(finer.boxes[std::size_t(i * n + j)]);
        blockLayers.push_back(std::move(next));
    }
}
