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

meshVertex vertexAt(const borderPoint& p, float drop, const reliefLook* look)
{
    meshVertex v{};
    std::copy(p.position, p.position + 3, v.position);
    v.position[1] -= drop;
    std::copy(p.normal, p.normal + 3, v.normal);
    const reliefLook::colour c = look ? look->colourOf(p.position[1], p.normal[1]) : reliefLook::colour{0, 255, 0, 255};
    std::copy(c.begin(), c.end(), v.colour);
    return v;
}

// The walls under the four sides of a square of side n x n points, point
// (a, b) given by at: a = 0 and a = n - 1, b = 0 and b = n - 1.
template <class pointAt>
tileSkirt wallsOf(int n, float depth, const reliefLook* look, pointAt at)
{
    tileSkirt skirt;
    skirt.quads.reserve(std::size_t(n - 1) * 16);
    auto segment = [&](int a0, int b0, int a1, int b1) {
        const borderPoint p = at(a0, b0), q = at(a1, b1);
        skirt.quads.push_back(vertexAt(p, 0, look));
        skirt.quads.push_back(vertexAt(q, 0, look));
        skirt.quads.push_back(vertexAt(q, depth, look));
        skirt.quads.push_back(vertexAt(p, depth, look));
    };
    for (int k = 0; k + 1 < n; k++) {
        segment(0, k, 0, k + 1);
        segment(n - 1, k, n - 1, k + 1);
        segment(k, 0, k + 1, 0);
        segment(k, n - 1, k + 1, n - 1);
    }
    return skirt;
}
}

tileSkirt tileSkirt::underGrid(const heightField& field, float depth, const reliefLook* look)
{
    return wallsOf(field.points(), depth, look, [&](int i, int j) {
        const vertexVector& p = field.vertices[i][j];
        const vertexVector n = look ? look->smoothNormal(i, j) : field.pointNormal(i, j);
        return borderPoint{{p.x, p.y, p.z}, {n.x, n.y, n.z}};
    });
}

tileSkirt tileSkirt::underSurface(const surfaceSamples& surface, float depth, const reliefLook* look)
{
    return wallsOf(surface.side, depth, look, [&](int a, int b) {
        const patchSample& s = surface.sample(a, b);
        return borderPoint{{s.position[0], s.position[1], s.position[2]},
                           {s.normal[0], s.normal[1], s.normal[2]}};
    });
}

float tileSkirt::depthFor(const heightField& field) { return std::max(1.0f, field.highest() - field.lowest()); }
