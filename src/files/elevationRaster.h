// elevationRaster: elevation models published by surveys (GeoTIFF, SRTM .hgt,
// ASCII grids, anything single-band that GDAL reads) turned into a landscape;
// elevationGeoTiff writes heights back. No GL.
//
// A raster's square (the largest centred one, or a chosen window) becomes a
// grid of 2^N + 1 points per side, resampled by GDAL: average when it
// shrinks, cubic when it grows, a plain copy at the same size. Point k of a
// side sits at the centre of the k-th of 2^N + 1 equal parts of the square,
// so the first and last points lie half a part inside its edges. Grid column
// i is the raster's column direction (x from -50 on the left), grid row j its
// row direction (z from -50 at the top row), as heightmapFile's PNGs.
//
// True proportion: the ground distance from the first to the last point maps
// to the landscape's 100 units, and heights in metres by the same factor (times
// the vertical exaggeration); sea level is 0 either way.
#ifndef ELEVATIONRASTER_H
#define ELEVATIONRASTER_H

#include <optional>
#include <string>
#include <vector>

#include "elevationGeoTiff.h"
#include "heightField.h"
#include "heightmapFile.h"
#include "stepProgress.h"

// A square of source pixels: first column, first row and side.
struct rasterWindow {
    long x0 = 0;
    long y0 = 0;
    long size = 0;
};

// How a raster becomes a landscape; every field may stay unset.
struct elevationRequest {
    std::optional<rasterWindow> window;      // else the largest centred square
    std::optional<int> depth;                // else the largest the square's pixels carry, at most 10
    float verticalExaggeration = 1;
    std::optional<heightRange> heights;      // stretches lowest..highest to it instead of true scale
    stepProgress* progress = nullptr;        // told how far loadElevation is, when set; its stop ends the load, failed
};

// An imported raster: the landscape's heightmap and what the start-up line says.
struct elevation {
    heightmap grid;              // view units, [i * points + j]
    elevationPlace place;
    long sourceWidth = 0, sourceHeight = 0;
    double groundWidth = 0;      // metres from the first point to the last
    double unitsPerMetre = 0;    // horizontal; heights also times the exaggeration
    double lowMetres = 0, highMetres = 0;
    long filledPoints = 0;       // no-data pixels of the square filled from around them
    std::string note;            // one line when pixels are taken as 1 m; else empty
};

// True for files read through GDAL: every name but our own heightmaps (.png).
bool isElevationRaster(const std::string& path);

// Reads the raster at path as request says. On failure returns false with
// error "cannot load heightmap '<path>': <problem>" and nothing written.
bool loadElevation(const std::string& path, const elevationRequest& request, elevation& result,
                   std::string& error);

// What loadElevation checks before the pixels (the file, GDAL's reading of
// its header, the band, the window), without reading them, and the depth of
// the grid it would make. The pixels' problems only loadElevation finds.
bool checkElevation(const std::string& path, const elevationRequest& request, int& depth,
                    std::string& error);

// "W x H pixels, K km wide, heights LOW to HIGH m": what the caption shows.
std::string elevationSummary(const elevation& raster);

#endif
