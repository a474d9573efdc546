// pictureFile: 8-bit RGB pictures saved as PNG files, written whole or not at all.
#ifndef PICTUREFILE_H
#define PICTUREFILE_H

#include <string>
#include <vector>

// 8-bit RGB pixels, rows top first.
struct rgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    const unsigned char* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 3]; }
};

// Writes the image to path through a temporary file beside it, renamed over
// path only once complete. On failure returns false with a one-line reason
// naming the path, and no file is left behind.
bool savePng(const rgbImage& image, const std::string& path, std::string& error);

// Saves as prefix-NNNN.png with the first free number from 0001 on, without
// ever replacing an existing file; returns the name used, or "" with error set.
// Where the file system has no hard links, names are claimed by exclusive create.
std::string saveNumberedPng(const rgbImage& image, const std::string& prefix, std::string& error);

#endif
