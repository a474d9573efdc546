// elevationGeoTiff: heights in metres written as a GeoTIFF through GDAL, and
// where a generated landscape lies.
#include "elevationGeoTiff.h"

#include <cpl_vsi.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "atomicFile.h"
#include "gdalDataset.h"

// The projection stays empty, which saveElevationGeoTiff takes as unknown and leaves out of the
// file.
elevationPlace localPlace(const heightField& field)
{
    const int n = field.points();
    const double s = field.spacing;
    const std::array<double, 2> centre = field.worldCentre();
    elevationPlace place;
    // Grid points sit at pixel centres, so the origin lies half a spacing outside the first point.
    // With 3 points, spacing 50 and centre 0, x starts at -75 and column 0 is centred on -50;
    // northing starts at 75 and falls by 50 a row.
    place.transform = {centre[0] - 50 - s / 2, s, 0, -centre[1] + 50 + s / 2, 0, -s};
    place.metres.resize(std::size_t(n) * n);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
            place.metres[std::size_t(j) * n + i] = field.height(i, j);
    return place;
}

// place.metres must hold points * points values, since GDAL reads that many from it.
bool saveElevationGeoTiff(const elevationPlace& place, int points, const std::string& path,
                          std::string& error)
{
    startGdal();
    // Made in GDAL's memory file system, then written whole beside the target
    // and renamed like every other file the program writes.
    static std::atomic<unsigned> serial{0};
    // The serial keeps saves running at the same time from sharing one memory file.
    const std::string memoryName = "/vsimem/elevation-" + std::to_string(++serial) + ".tif";
    std::array<double, 6> transform = place.transform;
    bool made = false;
    {
        // The dataset closes at the end of this block, which completes the file in memory before
        // its buffer is fetched.
        gdalDataset set(GDALCreate(GDALGetDriverByName("GTiff"), memoryName.c_str(), points, points, 1,
                               GDT_Float32, nullptr));
        made = set && GDALSetGeoTransform(set.get(), transform.data()) == CE_None &&
               (place.projection.empty() ||
                GDALSetProjection(set.get(), place.projection.c_str()) == CE_None) &&
               GDALRasterIO(GDALGetRasterBand(set.get(), 1), GF_Write, 0, 0, points, points,
                            const_cast<float*>(place.metres.data()), points, points, GDT_Float32, 0,
                            0) == CE_None;
    }
    vsi_l_offset length = 0;
    // FALSE leaves the buffer owned by GDAL's memory file, so bytes is valid only until the
    // VSIUnlink below.
    GByte* bytes = made ? VSIGetMemFileBuffer(memoryName.c_str(), &length, FALSE) : nullptr;
    bool written = false;
    if (!bytes)
        error = "cannot write '" + path + "': GDAL cannot make the GeoTIFF (" + gdalReason() + ")";
    else
        written = writeWholeFile(
            path,
            [&](std::FILE* file, std::string& reason) {
                if (std::fwrite(bytes, 1, std::size_t(length), file) == std::size_t(length))
                    return true;
                reason = std::strerror(errno);
                return false;
            },
            error);
    VSIUnlink(memoryName.c_str());
    return written;
}
