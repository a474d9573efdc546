// elevationGeoTiff: heights in metres and where they lie on the Earth,
// written as a one-band Float32 GeoTIFF that GIS tools read. No GL.
#ifndef ELEVATIONGEOTIFF_H
#define ELEVATIONGEOTIFF_H

#include <array>
#include <string>
#include <vector>

#include "heightField.h"

// Where a grid of heights in metres lies: GDAL's geotransform of the grid's
// pixels (origin at the first pixel's outer corner) and the projection (WKT,
// empty when unknown).
struct elevationPlace {
    std::array<double, 6> transform = {0, 1, 0, 0, 0, -1};
    std::string projection;
    std::vector<float> metres;   // [row * points + column]
};

// The metres, place and size of a generated landscape: units taken as metres,
// north up, the grid's centre at its world centre (the origin but for an
// endless world's square elsewhere; row j at northing -z).
elevationPlace localPlace(const heightField& field);

// Writes place as a one-band Float32 GeoTIFF of points x points pixels, whole
// or not at all. On failure error is "cannot write '<path>': <reason>".
bool saveElevationGeoTiff(const elevationPlace& place, int points, const std::string& path,
                          std::string& error);

#endif
