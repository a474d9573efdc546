// gdalDataset: what reading and writing rasters through GDAL share: GDAL
// started once, datasets closed when dropped, the reason of its last
// failure, and buffers seen as bands. Used inside this folder only.
#ifndef GDALDATASET_H
#define GDALDATASET_H

#include <gdal.h>

#include <memory>
#include <string>

// GDAL's drivers, registered once, before any other call here.
void startGdal();

struct datasetCloser {
    void operator()(void* set) const { GDALClose(set); }
};
typedef std::unique_ptr<void, datasetCloser> gdalDataset;

// GDAL's message for its last failure, or "no reason given".
std::string gdalReason();

// A MEM dataset of one band over width x height pixels of a buffer whose
// rows are stride pixels apart; the buffer stays the caller's. Empty when
// GDAL cannot make it.
gdalDataset memoryBand(void* pixels, long width, long height, long stride, GDALDataType type);

#endif
