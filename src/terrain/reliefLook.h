// reliefLook: the colours of the relief look, with no GL. Each point of the
// land is coloured by its height above or below the sea (height 0) and by
// its slope: seabed, shallow water, sand at the waterline, grass, darker
// forest, bare rock on steep slopes, snow near the top. The ramp is a
// fraction of the landscape's own range (its highest point above the sea,
// its lowest below), so it fits any displacement; colours blend linearly
// between the ramp's stops, so there are no bands.
#ifndef RELIEFLOOK_H
#define RELIEFLOOK_H

#include <array>
#include <cstdint>

#include "heightField.h"
#include "squareGrid.h"

class reliefLook {
public:
    typedef std::array<std::uint8_t, 4> colour;   // r, g, b, a (a always 255)

    // Where the ramp's stops are, as fractions of the highest point above the sea.
    static constexpr float sandTop = 0.02f;       // sand up to here, then grass
    static constexpr float grassFull = 0.05f;
    static constexpr float forestFrom = 0.35f, forestFull = 0.5f;
    static constexpr float rockFrom = 0.65f, rockFull = 0.75f;
    static constexpr float snowFrom = 0.85f, snowFull = 0.92f;
    // Below the sea, as fractions of the lowest point: shallow water down to here.
    static constexpr float shallowDepth = 0.15f;

    // The colour of land at height, with up the y component of its unit
    // normal (1 flat, 0 a wall), in a landscape spanning low..high.
    static colour colourAt(float height, float up, float low, float high);

    // The sky, which is also the fog's colour, and the sea plane's colour.
    static const float sky[4];
    static const float sea[4];

    // Every point's colour and smooth normal for the field as it is now.
    void build(const heightField& field);
    // The same with the ramp over low..high instead of the field's own
    // range: one range for every tile of an endless world, so that colours
    // meet at tile borders.
    void build(const heightField& field, float low, float high);

    const colour& pointColour(int i, int j) const { return colours[i][j]; }
    // Point (i, j) at height takes another normal, worked out with land
    // beyond the field (a tile's border, from its neighbours' points too),
    // and the colour that goes with it.
    void setPointNormal(int i, int j, const vertexVector& normal, float height);
    // The normal kept for a grid point, from heightField::pointNormal.
    const vertexVector& smoothNormal(int i, int j) const { return normals[i][j]; }
    int points() const { return colours.side(); }
    // The row (from x) or column (from z) of the grid point nearest to that
    // coordinate, clamped to the grid.
    int pointIndex(float coordinate) const;
    // The colour of land at height with up its normal's y, in this landscape's range.
    colour colourOf(float height, float up) const { return colourAt(height, up, low, high); }

private:
    squareGrid<colour> colours;
    squareGrid<vertexVector> normals;
    float spacing = 0;
    float low = 0, high = 0;
};

#endif
