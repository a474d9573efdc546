// pictureFile: RGB pictures as PNG files, through atomicFile and pngWriter.
#include "pictureFile.h"

#include <cstdio>

#include "atomicFile.h"
#include "pngWriter.h"

namespace {
// Collects one pointer per row into the image's own pixels, top row first, so nothing is copied;
// the image must stay unchanged until writePng returns.
bool encode(const rgbImage& image, FILE* file, std::string& reason)
{
    std::vector<const unsigned char*> rows;
    for (int y = 0; y < image.height; y++)
        rows.push_back(image.at(0, y));
    return writePng(file, {image.width, image.height, 8, PNG_COLOR_TYPE_RGB}, rows, {}, reason);
}

// The returned writer holds the image by reference, so it may only be called while that image is
// alive.
contentWriter pngWriter(const rgbImage& image)
{
    return [&image](FILE* file, std::string& reason) { return encode(image, file, reason); };
}

}

bool savePng(const rgbImage& image, const std::string& path, std::string& error)
{
    return writeWholeFile(path, pngWriter(image), error);
}

std::string saveNumberedPng(const rgbImage& image, const std::string& prefix, std::string& error)
{
    std::vector<std::string> saved = writeNumberedFiles(prefix, {{".png", pngWriter(image)}}, error);
    // One part was asked for, so its name is the first; an empty list means failure, with the
    // reason in error.
    return saved.empty() ? "" : saved[0];
}
