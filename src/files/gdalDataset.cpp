// gdalDataset: GDAL started once for the whole program, and buffers of ours
// handed to it as in-memory bands.
#include "gdalDataset.h"

#include <cpl_conv.h>
#include <cpl_error.h>

#include <cstdio>
#include <mutex>

// Its own messages stay off stderr (each failure here becomes one line of
// ours), it writes no side files next to the rasters it reads, and its block
// cache stays small: the square is copied into memory whole anyway.
void startGdal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
        CPLSetErrorHandler(CPLQuietErrorHandler);
        GDALAllRegister();
        GDALSetCacheMax64(GIntBig(16) << 20);
    });
}

std::string gdalReason()
{
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? message : "no reason given";
}


gdalDataset memoryBand(void* pixels, long width, long height, long stride, GDALDataType type)
{
    gdalDataset set(GDALCreate(GDALGetDriverByName("MEM"), "", int(width), int(height), 0, GDT_Byte, nullptr));
    if (!set)
        return set;
    char pointer[64], pixelOffset[32], lineOffset[32];
    const int bytes = GDALGetDataTypeSizeBytes(type);
    std::snprintf(pointer, sizeof pointer, "DATAPOINTER=%p", pixels);
    std::snprintf(pixelOffset, sizeof pixelOffset, "PIXELOFFSET=%d", bytes);
    std::snprintf(lineOffset, sizeof lineOffset, "LINEOFFSET=%ld", stride * bytes);
    const char* bandOptions[] = {pointer, pixelOffset, lineOffset, nullptr};
    if (GDALAddBand(set.get(), type, const_cast<char**>(bandOptions)) != CE_None)
        set.reset();
    return set;
}
