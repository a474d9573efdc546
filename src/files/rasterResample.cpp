// rasterResample: no-data filled and squares resampled by GDAL on buffers of
// ours, wrapped as in-memory bands.
#include "rasterResample.h"

#include <gdal_alg.h>

#include <algorithm>

#include "gdalDataset.h"

namespace {
// Where the no-data pixels are: a box of the square, first and last included.
struct pixelBox {
    long left, top, right, bottom;
};

pixelBox noDataBox(const std::vector<unsigned char>& valid, long side)
{
    pixelBox box{side, side, -1, -1};
    for (long row = 0; row < side; row++)
        for (long column = 0; column < side; column++)
            if (!valid[std::size_t(row) * side + column]) {
                box.left = std::min(box.left, column);
                box.right = std::max(box.right, column);
                box.top = std::min(box.top, row);
                box.bottom = std::max(box.bottom, row);
            }
    return box;
}
}

// GDAL's inverse distance fill, in memory only. The fill works on the no-data pixels' box
// widened by its own size on every side (GDAL's pass over a whole tile for a
// small void costs a second), searching as far as that margin.
bool fillNoData(std::vector<float>& values, std::vector<unsigned char>& valid, long side,
                std::string& problem)
{
    const pixelBox box = noDataBox(valid, side);
    const long margin = std::max(box.right - box.left, box.bottom - box.top) + 16;
    const long left = std::max(0L, box.left - margin), top = std::max(0L, box.top - margin);
    const long width = std::min(side, box.right + margin + 1) - left;
    const long height = std::min(side, box.bottom + margin + 1) - top;
    const std::size_t first = std::size_t(top) * side + left;
    gdalDataset heights = memoryBand(values.data() + first, width, height, side, GDT_Float32);
    gdalDataset mask = memoryBand(valid.data() + first, width, height, side, GDT_Byte);
    const char* fillOptions[] = {"TEMP_FILE_DRIVER=MEM", nullptr};
    if (!heights || !mask ||
        GDALFillNodata(GDALGetRasterBand(heights.get(), 1), GDALGetRasterBand(mask.get(), 1),
                       2.0 * double(margin), 0, 0, const_cast<char**>(fillOptions), nullptr,
                       nullptr) != CE_None) {
        problem = "its no-data points cannot be filled (" + gdalReason() + ")";
        return false;
    }
    return true;
}

bool resampleSquare(std::vector<float>& values, long side, int points, std::vector<float>& grid,
              std::string& problem)
{
    gdalDataset source = memoryBand(values.data(), side, side, side, GDT_Float32);
    grid.assign(std::size_t(points) * std::size_t(points), 0.0f);
    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    extra.eResampleAlg = points < side ? GRIORA_Average
                         : points > side ? GRIORA_Cubic
                                         : GRIORA_NearestNeighbour;
    if (!source || GDALRasterIOEx(GDALGetRasterBand(source.get(), 1), GF_Read, 0, 0, int(side),
                                  int(side), grid.data(), points, points, GDT_Float32, 0, 0,
                                  &extra) != CE_None) {
        problem = "it cannot be resampled (" + gdalReason() + ")";
        return false;
    }
    return true;
}
