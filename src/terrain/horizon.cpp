// horizon: column spans of covered screen, from boxes' images. Each image is
// the convex hull of the box's corners in front of the near plane and of its
// edges' crossings with it, so it is exactly what GL can draw of the box.
#include "horizon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {
using point = horizon::point;
using polygon = horizon::polygon;
using span = horizon::span;

const double endless = std::numeric_limits<double>::infinity();

using eyePoint = std::array<double, 3>;

// An eye-space point in front of the near plane, in window coordinates
// relative to the viewport.
point toWindow(const lodCamera& camera, const eyePoint& e)
{
    const double* p = camera.projection;
    const double x = p[0] * e[0] + p[4] * e[1] + p[8] * e[2] + p[12];
    const double y = p[1] * e[0] + p[5] * e[1] + p[9] * e[2] + p[13];
    const double w = p[3] * e[0] + p[7] * e[1] + p[11] * e[2] + p[15];
    return {(x / w + 1) * 0.5 * camera.viewport[2], (y / w + 1) * 0.5 * camera.viewport[3]};
}

// The points' counter-clockwise convex hull (monotone chain), in place.
void makeHull(polygon& p)
{
    std::sort(p.at, p.at + p.size,
              [](const point& a, const point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size < 3)
        return;
    auto cross = [](const point& o, const point& a, const point& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    point h[2 * 20];
    int k = 0;
    for (int i = 0; i < p.size; i++) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p.at[i]) <= 0)
            k--;
        h[k++] = p.at[i];
    }
    for (int i = p.size - 2, lower = k + 1; i >= 0; i--) {
        while (k >= lower && cross(h[k - 2], h[k - 1], p.at[i]) <= 0)
            k--;
        h[k++] = p.at[i];
    }
    p.size = k - 1;
    std::copy(h, h + p.size, p.at);
}

double leftmost(const polygon& shape)
{
    double x = endless;
    for (int i = 0; i < shape.size; i++)
        x = std::min(x, shape.at[i].x);
    return x;
}

double rightmost(const polygon& shape)
{
    double x = -endless;
    for (int i = 0; i < shape.size; i++)
        x = std::max(x, shape.at[i].x);
    return x;
}

// Calls f(x, y) where each edge of the shape crosses a vertical line x = first ... last.
template <class F>
void forCrossings(const polygon& shape, int first, int last, F f)
{
    for (int i = 0; i < shape.size; i++) {
        const point& a = shape.at[i];
        const point& b = shape.at[(i + 1) % shape.size];
        const int x0 = std::max(first, int(std::ceil(std::min(a.x, b.x))));
        const int x1 = std::min(last, int(std::floor(std::max(a.x, b.x))));
        if (a.x == b.x) {
            if (x0 <= x1) {
                f(x0, a.y);
                f(x0, b.y);
            }
            continue;
        }
        const double slope = (b.y - a.y) / (b.x - a.x);
        for (int x = x0; x <= x1; x++)
            f(x, a.y + (x - a.x) * slope);
    }
}
}

void horizon::span::add(double y)
{
    low = std::min(low, y);
    high = std::max(high, y);
}

horizon::horizon(const lodCamera& camera)
    : camera(camera), from(std::size_t(std::max(camera.viewport[2], 0)), -endless), to(from.size(), 0.0)
{
}

horizon::polygon horizon::image(const lodBox& box) const
{
    const double nearPlane = camera.nearPlane();
    eyePoint corner[8];
    for (int k = 0; k < 8; k++)
        corner[k] = camera.toEye(box.x(k), box.y(k), box.z(k));
    polygon shape;
    auto add = [&](const eyePoint& e) { shape.at[shape.size++] = toWindow(camera, e); };
    for (int k = 0; k < 8; k++) {
        if (corner[k][2] <= -nearPlane)
            add(corner[k]);
        for (int bit : {1, 2, 4}) {
            if (k & bit)
                continue;
            const eyePoint &a = corner[k], &b = corner[k | bit];
            if ((a[2] <= -nearPlane) == (b[2] <= -nearPlane))
                continue;
            const double t = (-nearPlane - a[2]) / (b[2] - a[2]);
            add({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), -nearPlane});
        }
    }
    makeHull(shape);
    return shape;
}

// The rows the shape reaches on each vertical line x = first ... last, and
// each vertex's row on the lines either side of it. The shape's top is
// concave and its bottom convex, so lines c - 1 to c + 2 then hold every row
// it reaches between x = c - 1 and c + 2.
void horizon::reach(const polygon& shape, int first, int last) const
{
    lines.assign(std::size_t(last - first + 1), span{endless, -endless});
    auto add = [&](int x, double y) {
        if (x >= first && x <= last)
            lines[std::size_t(x - first)].add(y);
    };
    forCrossings(shape, first, last, add);
    for (int i = 0; i < shape.size; i++) {
        add(int(std::floor(shape.at[i].x)), shape.at[i].y);
        add(int(std::ceil(shape.at[i].x)), shape.at[i].y);
    }
}

// Column c is the pixels from x = c to c + 1. A box's image is taken a
// column wider on each side, and a pixel taller, so that GL's own rounding
// cannot reach past what is worked out here.
horizon::span horizon::aroundColumn(int c, int first) const
{
    span s{endless, -endless};
    for (int x = c - 1; x <= c + 2; x++) {
        const span& line = lines[std::size_t(x - first)];
        if (!line.empty()) {
            s.add(line.low);
            s.add(line.high);
        }
    }
    return s;
}

// Most boxes drawn are seen: one of their top corners (in front of the near
// plane) is above the covered span of its column. Cheaper than the image.
bool horizon::showsAbove(const lodBox& box) const
{
    const double nearPlane = camera.nearPlane();
    for (int k : {2, 3, 6, 7}) {   // the top corners
        const eyePoint e = camera.toEye(box.x(k), box.y(k), box.z(k));
        if (e[2] > -nearPlane)
            continue;
        const point at = toWindow(camera, e);
        const double column = std::floor(at.x);
        if (column >= 0 && column < double(to.size()) && at.y > to[std::size_t(column)] - 1)
            return true;
    }
    return false;
}

void horizon::exclude(const lodBox& box)
{
    const polygon shape = image(box);
    if (shape.size == 0)
        return;
    const int first = std::max(0, int(std::floor(leftmost(shape))) - 1);
    const int last = std::min(int(to.size()) - 1, int(std::floor(rightmost(shape))) + 1);
    if (first > last)
        return;
    reach(shape, first - 1, last + 2);
    for (int c = first; c <= last; c++) {
        const span s = aroundColumn(c, first - 1);
        if (!s.empty() && s.high > to[std::size_t(c)])
            from[std::size_t(c)] = to[std::size_t(c)] = s.high;
    }
}

// Over a column the image's top is lowest, and its bottom highest, on one
// of the column's sides: what both sides share it covers all the way across.
void horizon::cover(const lodBox& box)
{
    const polygon shape = image(box);
    if (shape.size == 0)
        return;
    const int first = std::max(0, int(std::ceil(leftmost(shape))));
    const int last = std::min(int(to.size()) - 1, int(std::floor(rightmost(shape))) - 1);
    if (first > last)
        return;
    lines.assign(std::size_t(last - first + 2), span{endless, -endless});
    forCrossings(shape, first, last + 1,
                 [&](int x, double y) { lines[std::size_t(x - first)].add(y); });
    for (int c = first; c <= last; c++) {
        const span &a = lines[std::size_t(c - first)], &b = lines[std::size_t(c - first + 1)];
        const double bottom = std::max(a.low, b.low), top = std::min(a.high, b.high);
        double& covered = to[std::size_t(c)];
        if (bottom <= covered && top > covered)
            covered = top;
    }
}

bool horizon::hides(const lodBox& box) const
{
    if (showsAbove(box))
        return false;
    const polygon shape = image(box);
    if (shape.size == 0)
        return false;
    const int first = std::max(0, int(std::floor(leftmost(shape))) - 1);
    const int last = std::min(int(to.size()) - 1, int(std::floor(rightmost(shape))) + 1);
    if (first > last)
        return true;   // wholly beside the view: GL draws nothing of it
    reach(shape, first - 1, last + 2);
    for (int c = first; c <= last; c++) {
        const span s = aroundColumn(c, first - 1);
        if (!s.empty() && (s.low < from[std::size_t(c)] + 1 || s.high > to[std::size_t(c)] - 1))
            return false;
    }
    return true;
}
