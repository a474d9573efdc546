// rasterResample: a square of raster values, side x side row by row, made
// whole and made a grid: its no-data values filled from around them, then
// resampled to the grid's size. Through GDAL, in memory. Each returns false
// with the problem said when GDAL fails.
#ifndef RASTERRESAMPLE_H
#define RASTERRESAMPLE_H

#include <string>
#include <vector>

// Fills the values marked 0 in valid from their surroundings.
bool fillNoData(std::vector<float>& values, std::vector<unsigned char>& valid, long side,
                std::string& problem);

// The square resampled to points x points, row by row, into grid: averaged
// when it shrinks, cubic when it grows, copied at the same size.
bool resampleSquare(std::vector<float>& values, long side, int points, std::vector<float>& grid,
                    std::string& problem);

#endif
