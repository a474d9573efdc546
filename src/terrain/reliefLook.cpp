// reliefLook: the colour ramp, and the per-point colours and normals.
#include "reliefLook.h"

#include <algorithm>
#include <cmath>

#include "parallelRows.h"

namespace {
struct rgb {
    float r, g, b;
};

const rgb deepSeabed = {30, 45, 62};
const rgb shallowSeabed = {120, 150, 120};
const rgb sand = {222, 206, 150};
const rgb grass = {92, 150, 58};
const rgb forest = {38, 92, 40};
const rgb rock = {118, 108, 98};
const rgb snow = {246, 247, 252};

// Slope (1 - up) where rock starts to show through, and where it is all rock.
const float rockSlopeFrom = 0.35f, rockSlopeFull = 0.6f;

rgb mix(const rgb& a, const rgb& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// 0 below from, 1 above to, linear between.
float ramp(float value, float from, float to)
{
    // Divides by to - from, so the two must differ. With rockSlopeFrom 0.35 and rockSlopeFull 0.6,
    // a value of 0.475 gives 0.5.
    return std::clamp((value - from) / (to - from), 0.0f, 1.0f);
}

struct stop {
    float at;
    rgb colour;
};

// The colour at t along stops (ascending), constant beyond the ends.
rgb along(const stop* stops, int count, float t)
{
    if (t <= stops[0].at)
        return stops[0].colour;
    // The first stop at or above t ends the segment, which is why the stops must ascend. On land,
    // t = 0.035 lies halfway from sandTop to grassFull and gives (157, 178, 104).
    for (int k = 1; k < count; k++)
        if (t <= stops[k].at)
            return mix(stops[k - 1].colour, stops[k].colour, ramp(t, stops[k - 1].at, stops[k].at));
    return stops[count - 1].colour;
}

// Clamped before rounding, since a value outside 0..255 would wrap in the conversion to eight
// bits.
std::uint8_t byte(float value) { return std::uint8_t(std::lround(std::clamp(value, 0.0f, 255.0f))); }
}

const float reliefLook::sky[4] = {0.62f, 0.76f, 0.92f, 1.0f};
const float reliefLook::sea[4] = {0.10f, 0.32f, 0.50f, 1.0f};

reliefLook::colour reliefLook::colourAt(float height, float up, float low, float high)
{
    // Two neighbouring stops of one colour keep it constant between them, as grass is from 0.05 to
    // 0.35.
    static const stop land[] = {
        {0, sand},          {sandTop, sand},    {grassFull, grass}, {forestFrom, grass},
        {forestFull, forest}, {rockFrom, forest}, {rockFull, rock},   {snowFrom, rock},
        {snowFull, snow},
    };
    // Starts with sand as the land does, so the colours meet at height 0.
    static const stop water[] = {{0, sand}, {shallowDepth, shallowSeabed}, {1, deepSeabed}};
    rgb c;
    if (height < 0) {
        // Both are negative, so the quotient is a positive depth: height -10 with low -20 gives
        // 0.5. A low of 0 or more takes the deepest colour instead of dividing by it.
        c = along(water, 3, low < 0 ? height / low : 1.0f);
    } else {
        const float t = high > 0 ? height / high : 0.0f;
        c = along(land, int(sizeof land / sizeof land[0]), t);
        // Steep ground is bare rock, from just above the sand (so the beach stays sand).
        const float steep = ramp(1 - up, rockSlopeFrom, rockSlopeFull) * ramp(t, sandTop, grassFull);
        // Mixed in last, so steep snow and forest turn to rock as well.
        c = mix(c, rock, steep);
    }
    return {byte(c.r), byte(c.g), byte(c.b), 255};
}

void reliefLook::build(const heightField& field) { build(field, field.lowest(), field.highest()); }

void reliefLook::build(const heightField& field, float rampLow, float rampHigh)
{
    const int n = field.points();
    colours.resize(n);
    normals.resize(n);
    spacing = field.spacing;
    // The range is kept because setPointNormal and colourOf colour later points by the same ramp.
    low = rampLow;
    high = rampHigh;
    // Each call writes row i alone, so rows can run at once. The normal comes first because its y
    // is the slope colourAt needs.
    parallelRows(n, n >= 129, [&](int i) {
        for (int j = 0; j < n; j++) {
            normals[i][j] = field.pointNormal(i, j);
            colours[i][j] = colourAt(field.height(i, j), normals[i][j].y, low, high);
        }
    });
}

// Needs an earlier build, which sizes both arrays and sets the range.
void reliefLook::setPointNormal(int i, int j, const vertexVector& normal, float height)
{
    normals[i][j] = normal;
    colours[i][j] = colourAt(height, normal.y, low, high);
}

int reliefLook::pointIndex(float coordinate) const
{
    // Coordinates start at -50: with spacing 2, -46.8 is 1.6 steps in and gives index 2.
    return std::clamp(int(std::lround((coordinate + 50) / spacing)), 0, points() - 1);
}
