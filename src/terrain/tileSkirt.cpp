// tileSkirt: the wall under a tile's four borders.
#include "tileSkirt.h"

#include <algorithm>

#include "reliefLook.h"

namespace {
// A border point: where it is and its unit normal.
struct borderPoint {
    float position[3];
    float normal[3];
};

// Only the position is lowered by drop; normal and colour are those of the border point itself, so
// a wall is shaded the same from top to bottom.
meshVertex vertexAt(const borderPoint& p, float drop, const reliefLook* look)
{
    meshVertex v{};
    std::copy(p.position, p.position + 3, v.position);
    v.position[1] -= drop;
    std::copy(p.normal, p.normal + 3, v.normal);
    // The lookup takes the height before the drop: a point at height 5 with depth 7 has its lower
    // vertex at -2 but coloured as land at 5.
    const reliefLook::colour c = look ? look->colourOf(p.position[1], p.normal[1]) : reliefLook::colour{0, 255, 0, 255};
    std::copy(c.begin(), c.end(), v.colour);
    return v;
}

// The walls under the four sides of a square of n x n points, point (a, b)
// given by at, each side's points those of breaks (drawnBorder's order):
// a = 0 and a = n - 1 along b, then b = 0 and b = n - 1 along a.
template <class pointAt>
tileSkirt wallsOf(int n, const std::vector<std::vector<int>>& breaks, float depth, const reliefLook* look, pointAt at)
{
    // Sizes the array first, then walks the sides. A side of m points makes m - 1 quads, so each
    // side needs at least one point: the unsigned size() - 1 would wrap on an empty one. A whole
    // border with n = 5 makes 16 segments, 64 vertices.
    tileSkirt skirt;
    std::size_t segments = 0;
    for (const std::vector<int>& side : breaks)
        segments += side.size() - 1;
    skirt.quads.reserve(segments * 4);
    // Goes p, q along the top and back q, p along the bottom, so the four vertices run round the
    // quad's outline; another order would cross its sides.
    auto segment = [&](int a0, int b0, int a1, int b1) {
        const borderPoint p = at(a0, b0), q = at(a1, b1);
        skirt.quads.push_back(vertexAt(p, 0, look));
        skirt.quads.push_back(vertexAt(q, 0, look));
        skirt.quads.push_back(vertexAt(q, depth, look));
        skirt.quads.push_back(vertexAt(p, depth, look));
    };
    // The index held still on each side: a for sides 0 and 1, b for sides 2 and 3. The other index
    // comes from breaks.
    const int fixed[4] = {0, n - 1, 0, n - 1};
    for (int side = 0; side < 4; side++) {
        const std::vector<int>& k = breaks[std::size_t(side)];
        for (std::size_t t = 0; t + 1 < k.size(); t++) {
            if (side < 2)
                segment(fixed[side], k[t], fixed[side], k[t + 1]);
            else
                segment(k[t], fixed[side], k[t + 1], fixed[side]);
        }
    }
    return skirt;
}

// The leaves below the square that touch the border, each side's corners
// noted (a leaf's outer side has no neighbour, so no midpoint).
void borderLeaves(const restrictedQuadtree& tree, const blockLevels& levels, int i0, int j0, int size,
                  std::vector<std::vector<int>>& sides)
{
    const int cells = tree.cells();
    // A square clear of all four borders holds no leaf that touches one, so the recursion follows
    // only the rim. With 8 cells, the square of size 2 at (2, 2) ends at 4 and is dropped here.
    if (i0 > 0 && j0 > 0 && i0 + size < cells && j0 + size < cells)
        return;
    if (tree.splits(i0, j0, size, levels)) {
        const int half = size / 2;
        // Bit 0 of q moves along i and bit 1 along j: from (0, 0) with half 4, q = 2 is the
        // quarter at (0, 4).
        for (int q = 0; q < 4; q++)
            borderLeaves(tree, levels, i0 + (q & 1) * half, j0 + (q >> 1) * half, half, sides);
        return;
    }
    // Separate tests, not a chain: a corner leaf lies on two sides, and a tile that does not split
    // at all lies on all four. Only the leaf's low corner is noted, as its high one is the next
    // leaf's low one.
    if (i0 == 0)
        sides[0].push_back(j0);
    if (i0 + size == cells)
        sides[1].push_back(j0);
    if (j0 == 0)
        sides[2].push_back(i0);
    if (j0 + size == cells)
        sides[3].push_back(i0);
}

borderPoint gridPoint(const heightField& field, const reliefLook* look, int i, int j)
{
    const vertexVector& p = field.vertices[i][j];
    // The normal must come from the same source as the colour, since vertexAt hands its y to the
    // look along with the height.
    const vertexVector n = look ? look->smoothNormal(i, j) : field.pointNormal(i, j);
    return borderPoint{{p.x, p.y, p.z}, {n.x, n.y, n.z}};
}

borderPoint surfacePoint(const surfaceSamples& surface, int a, int b)
{
    const patchSample& s = surface.sample(a, b);
    return borderPoint{{s.position[0], s.position[1], s.position[2]}, {s.normal[0], s.normal[1], s.normal[2]}};
}
}

std::vector<std::vector<int>> tileSkirt::wholeBorder(int n)
{
    std::vector<int> all(static_cast<std::size_t>(n));
    for (int k = 0; k < n; k++)
        all[std::size_t(k)] = k;
    return {all, all, all, all};
}

std::vector<std::vector<int>> tileSkirt::drawnBorder(const restrictedQuadtree& tree, const blockLevels& levels)
{
    std::vector<std::vector<int>> sides(4);
    borderLeaves(tree, levels, 0, 0, tree.cells(), sides);
    // Sorting makes neighbours in the list neighbours on the border, whatever order the leaves
    // were visited in. The last leaf's far corner is no leaf's low corner, so it is added here:
    // with 8 cells, leaves at 0, 4 and 6 give 0, 4, 6, 8.
    for (std::vector<int>& side : sides) {
        std::sort(side.begin(), side.end());
        side.push_back(tree.cells());
    }
    return sides;
}

tileSkirt tileSkirt::underGrid(const heightField& field, float depth, const reliefLook* look)
{
    return wallsOf(field.points(), wholeBorder(field.points()), depth, look,
                   [&](int i, int j) { return gridPoint(field, look, i, j); });
}

tileSkirt tileSkirt::underSurface(const surfaceSamples& surface, float depth, const reliefLook* look)
{
    return wallsOf(surface.side, wholeBorder(surface.side), depth, look,
                   [&](int a, int b) { return surfacePoint(surface, a, b); });
}

tileSkirt tileSkirt::underLeaves(const restrictedQuadtree& tree, const blockLevels& levels, const heightField& field,
                                 float depth, const reliefLook* look)
{
    // The tree must have one cell fewer per side than the field has points: drawnBorder ends each
    // side at cells(), while wallsOf puts the far sides at points() - 1.
    return wallsOf(field.points(), drawnBorder(tree, levels), depth, look,
                   [&](int i, int j) { return gridPoint(field, look, i, j); });
}

tileSkirt tileSkirt::underLeaves(const restrictedQuadtree& tree, const blockLevels& levels,
                                 const surfaceSamples& surface, float depth, const reliefLook* look)
{
    return wallsOf(surface.side, drawnBorder(tree, levels), depth, look,
                   [&](int a, int b) { return surfacePoint(surface, a, b); });
}

// Heights from -2 to 5 give a depth of 7. The floor of 1 keeps a flat tile's quads from having no
// height.
float tileSkirt::depthFor(const heightField& field) { return std::max(1.0f, field.highest() - field.lowest()); }
