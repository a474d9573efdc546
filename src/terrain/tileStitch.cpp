// tileStitch: from each point of either border line to the other line.
#include "tileStitch.h"

#include <algorithm>

namespace {
// The line's height at a position along it, between its points.
float heightAt(const tileStitch::borderLine& l, float along)
{
    // The binary search needs along in increasing order and at least one point. Positions beyond
    // either end take the end point's height, so the division below always has a point on both
    // sides.
    const auto next = std::lower_bound(l.along.begin(), l.along.end(), along);
    if (next == l.along.begin())
        return l.height.front();
    if (next == l.along.end())
        return l.height.back();
    const std::size_t k = std::size_t(next - l.along.begin());
    // Between points at 0 and 4 with heights 1 and 3, position 1 gives t = 0.25 and height 1.5.
    const float t = (along - l.along[k - 1]) / (l.along[k] - l.along[k - 1]);
    return l.height[k - 1] + t * (l.height[k] - l.height[k - 1]);
}

void stitchPoints(const tileStitch::borderLine& from, const tileStitch::borderLine& to, tileStitch& out)
{
    for (std::size_t k = 0; k < from.along.size(); k++) {
        const float other = heightAt(to, from.along[k]);
        // Where the lines already meet, a stitch would have no length.
        if (other != from.height[k])
            out.lines.push_back({from.along[k], from.height[k], other});
    }
}
}

tileStitch::borderLine tileStitch::lineOf(const heightField& field, int side, const std::vector<int>& breaks)
{
    const int last = field.points() - 1;
    borderLine line;
    for (int k : breaks) {
        const vertexVector& p = side == 0   ? field.vertices[0][k]
                                : side == 1 ? field.vertices[last][k]
                                : side == 2 ? field.vertices[k][0]
                                            : field.vertices[k][last];
        line.along.push_back(side < 2 ? p.z : p.x);
        line.height.push_back(p.y);
    }
    return line;
}

tileStitch tileStitch::between(const borderLine& a, const borderLine& b)
{
    tileStitch s;
    // Both directions are needed, as each line may have points the other lacks. A position that is
    // a point of both, at different heights, gets a stitch from each pass.
    stitchPoints(a, b, s);
    stitchPoints(b, a, s);
    return s;
}
