// terrainLod: chunk errors measured once per landscape against the full grid;
// the per-frame choice walks the quadtree, culling whole subtrees at once.
#include "terrainLod.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "horizon.h"
#include "parallelRows.h"
#include "terrainMesh.h"

namespace {
// Largest height difference between the chunk's points and the coarse
// surface through every step-th of them, split along the grid's diagonals
// ((1, 0) to (0, 1) in each coarse cell).
float coarseError(const float* positions, std::size_t stride, int side, int i0, int j0, int span,
                  int step)
{
    auto y = [&](int i, int j) {
        return positions[(std::size_t(i) * std::size_t(side) + std::size_t(j)) * stride + 1];
    };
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

// Row r of the column-major matrix m, as four numbers.
void matrixRow(const double m[16], int r, double out[4])
{
    for (int c = 0; c < 4; c++)
        out[c] = m[c * 4 + r];
}

void multiply(const double a[16], const double b[16], double out[16])
{
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) {
            double sum = 0;
            for (int k = 0; k < 4; k++)
                sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

// Where the eye is, in the landscape's coordinates: -R^T t for modelview [R t].
void eyeOf(const double m[16], double eye[3])
{
    for (int k = 0; k < 3; k++)
        eye[k] = -(m[4 * k] * m[12] + m[4 * k + 1] * m[13] + m[4 * k + 2] * m[14]);
}

// What is drawn solid where the land stands at `land`: the land, or the sea
// over it; beyond any height when nothing is.
float solidAt(float land, terrainLod::solids drawn)
{
    if (drawn.land)
        return drawn.sea ? std::max(land, 0.0f) : land;
    return drawn.sea ? 0.0f : -1e30f;
}

template <class F>
void forCorners(const float low[3], const float high[3], F f)
{
    for (int k = 0; k < 8; k++)
        f(double(k & 1 ? high[0] : low[0]), double(k & 2 ? high[1] : low[1]),
          double(k & 4 ? high[2] : low[2]));
}

using eyeCorners = std::array<std::array<double, 3>, 8>;

// The box's eight corners in eye space.
eyeCorners cornersInEye(const lodCamera& camera, const float low[3], const float high[3])
{
    eyeCorners corners;
    std::size_t k = 0;
    forCorners(low, high, [&](double x, double y, double z) { corners[k++] = camera.toEye(x, y, z); });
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

void terrainLod::build(const float* positions, std::size_t stride, int side)
{
    const int cells = side - 1;
    perSide = std::max(1, cells / chunkCells);
    const int span = cells / perSide;
    chunkList.assign(std::size_t(perSide) * std::size_t(perSide), chunk());
    chunkList.reserve(chunkList.size() * 2);   // squares follow: fewer than a third more
    auto at = [&](int i, int j) {
        return &positions[(std::size_t(i) * std::size_t(side) + std::size_t(j)) * stride];
    };
    // Each chunk's box and errors are its own: rows of chunks go in parallel.
    parallelRows(perSide, side >= 257, [&](int ci) {
        for (int cj = 0; cj < perSide; cj++) {
            chunk& c = chunkList[std::size_t(ci * perSide + cj)];
            c.i0 = ci * span;
            c.j0 = cj * span;
            c.span = span;
            std::fill(c.low, c.low + 3, 1e30f);
            std::fill(c.high, c.high + 3, -1e30f);
            std::fill(c.error, c.error + levels, 0.0f);
            for (int i = c.i0; i <= c.i0 + span; i++)
                for (int j = c.j0; j <= c.j0 + span; j++) {
                    const float* p = at(i, j);
                    for (int k = 0; k < 3; k++) {
                        c.low[k] = std::min(c.low[k], p[k]);
                        c.high[k] = std::max(c.high[k], p[k]);
                    }
                }
            c.floor = c.low[1];
            for (int level = 1; level < levels && (1 << level) <= span; level++)
                c.error[level] = coarseError(positions, stride, side, c.i0, c.j0, span, 1 << level);
            // A coarser level never claims to be closer than a finer one.
            for (int level = 1; level < levels; level++) {
                if ((1 << level) > span)
                    c.error[level] = 1e30f;
                c.error[level] = std::max(c.error[level], c.error[level - 1]);
            }
            c.skirts = (ci > 0 ? 1 : 0) | (ci < perSide - 1 ? 2 : 0) | (cj > 0 ? 4 : 0) |
                       (cj < perSide - 1 ? 8 : 0);
        }
    });
    // A gap between neighbours is at most the sum of their errors: each skirt
    // reaches its own error plus the largest any neighbour can have.
    for (int ci = 0; ci < perSide; ci++)
        for (int cj = 0; cj < perSide; cj++) {
            chunk& c = chunkList[std::size_t(ci * perSide + cj)];
            float neighbour = 0;
            const int around[4][2] = {{ci - 1, cj}, {ci + 1, cj}, {ci, cj - 1}, {ci, cj + 1}};
            for (const auto& n : around)
                neighbour = std::max(neighbour, largestError(n[0], n[1]));
            for (int level = 0; level < levels; level++)
                c.skirtDepth[level] = (c.error[level] < 1e29f ? c.error[level] : 0) + neighbour;
            float deepest = *std::max_element(c.skirtDepth, c.skirtDepth + levels);
            if (c.skirts)
                c.low[1] -= deepest;
        }
    nodes.clear();
    buildNode(0, 0, perSide);
}

// The largest error chunk (ci, cj) has at any level it can be drawn at; 0
// outside the landscape.
float terrainLod::largestError(int ci, int cj) const
{
    if (ci < 0 || ci >= perSide || cj < 0 || cj >= perSide)
        return 0;
    const chunk& c = chunkList[std::size_t(ci * perSide + cj)];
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
        made.chunk = ci0 * perSide + cj0;
    } else {
        const int half = count / 2;
        for (int q = 0; q < 4; q++)
            made.child[q] = buildNode(ci0 + (q & 1) * half, cj0 + (q >> 1) * half, half);
        made.chunk = addSquare(ci0, cj0, count, made.child);
    }
    const chunk& c = chunkList[std::size_t(made.chunk)];
    std::copy(c.low, c.low + 3, made.low);
    std::copy(c.high, c.high + 3, made.high);
    nodes[std::size_t(index)] = made;
    return index;
}

// The square of count x count chunks from chunk (ci0, cj0), over its four
// quarters' nodes: drawn at a level, it is exactly its chunks drawn at that
// level, less the skirts between them. Like a chunk's, its skirts reach its
// own error and the largest of any chunk beside it.
int terrainLod::addSquare(int ci0, int cj0, int count, const int child[4])
{
    chunk s = chunkList[std::size_t(ci0 * perSide + cj0)];
    s.span *= count;
    std::fill(s.error, s.error + levels, 0.0f);
    for (int q = 0; q < 4; q++) {
        const chunk& part = chunkList[std::size_t(nodes[std::size_t(child[q])].chunk)];
        for (int k = 0; k < 3; k++) {
            s.low[k] = std::min(s.low[k], part.low[k]);
            s.high[k] = std::max(s.high[k], part.high[k]);
        }
        s.floor = std::min(s.floor, part.floor);
        for (int level = 0; level < levels; level++)
            s.error[level] = std::max(s.error[level], part.error[level]);
    }
    s.skirts = (ci0 > 0 ? 1 : 0) | (ci0 + count < perSide ? 2 : 0) | (cj0 > 0 ? 4 : 0) |
               (cj0 + count < perSide ? 8 : 0);
    float neighbour = 0;
    for (int t = 0; t < count; t++) {
        neighbour = std::max({neighbour, largestError(ci0 - 1, cj0 + t), largestError(ci0 + count, cj0 + t),
                              largestError(ci0 + t, cj0 - 1), largestError(ci0 + t, cj0 + count)});
    }
    for (int level = 0; level < levels; level++)
        s.skirtDepth[level] = (s.error[level] < 1e29f ? s.error[level] : 0) + neighbour;
    if (s.skirts)
        s.low[1] -= *std::max_element(s.skirtDepth, s.skirtDepth + levels);
    chunkList.push_back(s);
    return int(chunkList.size()) - 1;
}

double terrainLod::pixelsPerUnit(const lodCamera& camera, double depth)
{
    // projection[5] is cot(fovy / 2): one unit at depth d spans that / d of half the viewport.
    return 0.5 * camera.viewport[3] * camera.projection[5] / depth;
}

terrainLod::frustum::frustum(const lodCamera& camera)
{
    double clip[16];
    multiply(camera.projection, camera.modelview, clip);
    double rows[4][4];
    for (int r = 0; r < 4; r++)
        matrixRow(clip, r, rows[r]);
    // Planes w + x, w - x, w + y, w - y, w + z, w - z: inside where >= 0.
    for (int axis = 0; axis < 3; axis++)
        for (int sign : {1, -1})
            for (int k = 0; k < 4; k++)
                planes[2 * axis + (sign < 0)][k] = rows[3][k] + sign * rows[axis][k];
}

// Outside when all eight corners are outside one plane; wholly inside when
// all are inside every plane. Per plane only two corners decide: the one
// farthest along its normal (outside only if that one is) and the one
// farthest against it (inside only if that one is).
terrainLod::frustum::side terrainLod::frustum::place(const float low[3], const float high[3]) const
{
    side placed = inside;
    for (const auto& plane : planes) {
        double most[3], least[3];
        for (int k = 0; k < 3; k++) {
            const double a = plane[k] * double(low[k]), b = plane[k] * double(high[k]);
            most[k] = std::max(a, b);
            least[k] = std::min(a, b);
        }
        // Summed in the order a corner's value is: the same roundings.
        if (most[0] + most[1] + most[2] + plane[3] < 0)
            return outside;
        if (least[0] + least[1] + least[2] + plane[3] < 0)
            placed = across;
    }
    return placed;
}

bool terrainLod::inFrustum(const lodCamera& camera, const float low[3], const float high[3])
{
    return frustum(camera).place(low, high) != frustum::outside;
}

double terrainLod::farthestDistance(const lodCamera& camera, const float low[3], const float high[3])
{
    double farthest = 0;
    for (const auto& e : cornersInEye(camera, low, high))
        farthest = std::max(farthest, std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
    return farthest;
}

double terrainLod::nearestDepth(const lodCamera& camera, const float low[3], const float high[3])
{
    return nearestOf(camera, cornersInEye(camera, low, high));
}

// A point p and p + e up (e the error) are at eye depths D and D' and at
// screen offsets x / D and x' / D'. Their distance on screen is
// e |(sx (D ux + x uz), sy (D uy + y uz))| / (D D'), u the up direction in eye
// space and sx, sy pixels per unit at depth 1. The numerator is the norm of
// a linear function of p, largest at a corner of the box; D and D' are at
// least the box's nearest depth.
double terrainLod::verticalPixels(const lodCamera& camera, const float low[3], const float high[3])
{
    const eyeCorners corners = cornersInEye(camera, low, high);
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
        const double depth = -e[2], across = sx * (depth * ux + e[0] * uz), up = sy * (depth * uy + e[1] * uz);
        widest = std::max(widest, across * across + up * up);
    }
    return std::sqrt(widest) / (nearest * nearest);
}

std::vector<terrainLod::choice> terrainLod::select(const lodCamera& camera, float pixelError,
                                                   bool merge) const
{
    std::vector<choice> chosen;
    if (nodes.empty())
        return chosen;
    view v{camera, frustum(camera), pixelError, merge, {}};
    eyeOf(camera.modelview, v.eye);
    visit(0, v, false, chosen);
    return chosen;
}

// Whether nothing drawn can come between the eye and the near plane: no
// land (nor sea) within reach of the near plane's corners is that high.
bool terrainLod::eyeClearOfLand(const lodCamera& camera, const double eye[3], solids drawn) const
{
    const double* p = camera.projection;
    const double reach = camera.nearPlane() * std::sqrt(1 + 1 / (p[0] * p[0]) + 1 / (p[5] * p[5]));
    auto near = [&](const float low[3], const float high[3]) {
        return low[0] <= eye[0] + reach && high[0] >= eye[0] - reach && low[2] <= eye[2] + reach &&
               high[2] >= eye[2] - reach;
    };
    double top = -1e30;
    for (int k = 0; k < leaves(); k++) {
        const chunk& c = chunkList[std::size_t(k)];
        if (near(c.low, c.high))
            top = std::max(top, double(solidAt(c.high[1], drawn)));
    }
    return eye[1] - reach > top;
}

std::vector<terrainLod::choice> terrainLod::withoutHidden(const lodCamera& camera,
                                                          const std::vector<choice>& chosen,
                                                          solids drawn) const
{
    double eye[3];
    eyeOf(camera.modelview, eye);
    if (nodes.empty() || !(drawn.land || drawn.sea) || !eyeClearOfLand(camera, eye, drawn))
        return chosen;
    const chunk& whole = chunkList[std::size_t(nodes[0].chunk)];
    // The solids reach well below the lowest floor: neighbours' images then
    // overlap along their shared sides instead of only touching.
    const float bottom = solidAt(whole.floor, drawn) - (whole.high[1] - whole.low[1]) - 1;
    horizon seen(camera);
    // Lines of sight that pass under the landscape's edge, on the sides the
    // eye is beyond, see below the land: nothing is known to cover them.
    for (int k = 0; k < leaves(); k++) {
        const chunk& c = chunkList[std::size_t(k)];
        const float top = solidAt(c.high[1], drawn);
        for (int axis : {0, 2})
            for (bool upper : {false, true}) {
                const float edge = upper ? whole.high[axis] : whole.low[axis];
                const bool beyond = upper ? eye[axis] > edge : eye[axis] < edge;
                if (!beyond || (upper ? c.high[axis] : c.low[axis]) != edge)
                    continue;
                float low[3] = {c.low[0], bottom, c.low[2]}, high[3] = {c.high[0], top, c.high[2]};
                low[axis] = high[axis] = edge;
                seen.exclude(low, high);
            }
    }
    // Which nodes hold a choice, themselves or below: the rest lie outside
    // the view, yet the sea over them may be in it.
    std::vector<int> levelOf(chunkList.size(), -1);
    for (const choice& c : chosen)
        levelOf[std::size_t(c.chunk)] = c.level;
    std::vector<char> holds(nodes.size(), 0);
    for (std::size_t n = nodes.size(); n-- > 0;) {   // children come after their parent
        holds[n] = levelOf[std::size_t(nodes[n].chunk)] >= 0;
        if (nodes[n].child[0] >= 0)
            for (int child : nodes[n].child)
                holds[n] |= holds[std::size_t(child)];
    }
    std::vector<choice> kept;
    hideFrom(0, {seen, eye, levelOf, holds, bottom, drawn}, kept);
    return kept;
}

// Nearest first: a piece whose image lies in the spans covered so far is left
// out; every piece, and every part of the landscape with no choice in it,
// covers with the solid beneath its floor what lies behind it.
void terrainLod::hideFrom(int index, const hiding& h, std::vector<choice>& kept) const
{
    const node& n = nodes[std::size_t(index)];
    const chunk& c = chunkList[std::size_t(n.chunk)];
    const int level = h.levelOf[std::size_t(n.chunk)];
    if (h.holds[std::size_t(index)] && level < 0) {
        for (int q : nearestFirst(n, h.eye))
            hideFrom(n.child[q], h, kept);
        return;
    }
    if (level >= 0) {
        if (h.seen.hides(c.low, c.high))
            return;
        kept.push_back({n.chunk, level});
    }
    const float low[3] = {c.low[0], h.bottom, c.low[2]};
    const float high[3] = {c.high[0], solidAt(c.floor, h.drawn), c.high[2]};
    h.seen.cover(low, high);
}

// The node's quarters in an order no line of sight from the eye goes
// against: the half, across one split, the eye is on, then the other; in
// each, the quarter on the eye's side of the other split first.
std::array<int, 4> terrainLod::nearestFirst(const node& n, const double eye[3]) const
{
    auto side = [&](int bit) {
        const node& base = nodes[std::size_t(n.child[0])];
        const node& other = nodes[std::size_t(n.child[bit])];
        const int axis = other.low[0] > base.low[0] ? 0 : 2;
        return eye[axis] >= double(other.low[axis]) ? bit : 0;
    };
    const int a = side(1), b = side(2);
    return {a | b, a | (2 - b), (1 - a) | b, (1 - a) | (2 - b)};
}

// Chooses for the node's chunks and says what the choices draw; a square
// whose chunks are all in view replaces their choices with its own when
// merging and the merge pays (see select). A chunk drawn finer than it needs
// stays within the bound: errors never grow towards finer levels.
terrainLod::drawn terrainLod::visit(int index, const view& v, bool wholeInView,
                                    std::vector<choice>& chosen) const
{
    const node& n = nodes[std::size_t(index)];
    if (!wholeInView) {
        const frustum::side placed = v.seen.place(n.low, n.high);
        if (placed == frustum::outside)
            return {-1, 0, 0};
        wholeInView = placed == frustum::inside;   // so are the node's children
    }
    const chunk& c = chunkList[std::size_t(n.chunk)];
    auto triangles = [&](int level) { return 2 * std::size_t(c.span >> level) * std::size_t(c.span >> level); };
    if (n.child[0] < 0) {
        const double scale = verticalPixels(v.camera, c.low, c.high);
        int level = 0;
        while (level + 1 < levels && c.error[level + 1] * scale <= v.pixelError)
            level++;
        chosen.push_back({n.chunk, level});
        return {level, triangles(level), 1};
    }
    // A square in view that is within the bound at the coarsest level: every
    // chunk in it would choose that level, and the squares merge up to it,
    // as the triangles stay the same and the draws fall. Its own box bounds
    // theirs and its errors are the largest of theirs.
    const int coarsest = levels - 1;
    if (wholeInView && v.merge && (c.span >> coarsest) <= mergedCells &&
        c.error[coarsest] * verticalPixels(v.camera, c.low, c.high) <= v.pixelError) {
        chosen.push_back({n.chunk, coarsest});
        return {coarsest, triangles(coarsest), 1};
    }
    const std::size_t first = chosen.size();
    drawn all{levels, 0, 0};
    for (int q : nearestFirst(n, v.eye)) {
        const drawn part = visit(n.child[q], v, wholeInView, chosen);
        all.finest = part.finest < 0 || all.finest < 0 ? -1 : std::min(all.finest, part.finest);
        all.triangles += part.triangles;
        all.draws += part.draws;
    }
    if (!v.merge || all.finest < 0 || (c.span >> all.finest) > mergedCells ||
        triangles(all.finest) > all.triangles + drawCost * (all.draws - 1))
        return all;
    chosen.resize(first);
    chosen.push_back({n.chunk, all.finest});
    return {all.finest, triangles(all.finest), 1};
}

std::vector<int> terrainLod::skirtsNeeded(const std::vector<choice>& drawn) const
{
    const int leafSpan = chunkList.front().span;
    // Each chunk's level as drawn, alone or in a square; -1 where not drawn.
    std::vector<int> levelAt(std::size_t(leaves()), -1);
    for (const choice& c : drawn) {
        const chunk& k = chunkList[std::size_t(c.chunk)];
        const int ci0 = k.i0 / leafSpan, cj0 = k.j0 / leafSpan, count = k.span / leafSpan;
        for (int ci = ci0; ci < ci0 + count; ci++)
            std::fill_n(levelAt.begin() + ci * perSide + cj0, count, c.level);
    }
    std::vector<int> needed(chunkList.size(), 0);
    for (const choice& c : drawn) {
        const chunk& k = chunkList[std::size_t(c.chunk)];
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
        needed[std::size_t(c.chunk)] = sides;
    }
    return needed;
}
