// heightmapFile: a landscape's heights as 16-bit greyscale PNG or raw files,
// and greyscale PNG heightmaps read back into heights. No GL.
//
// Both formats hold one sample per grid point: column i (x from -50 on the
// left to +50 on the right), row j (z from -50 in the first row to +50 in the
// last), rows first to last. A sample s in 0..65535 stands for the height
// low + (high - low) * s / 65535, low and high being the landscape's lowest
// and highest points (a flat landscape: every sample 0, low = high). The raw
// file is the samples alone, 2 bytes each, least significant byte first.
#ifndef HEIGHTMAPFILE_H
#define HEIGHTMAPFILE_H

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "heightField.h"
#include "stepProgress.h"

// The heights that the darkest and the brightest sample stand for.
struct heightRange {
    float low = 0;
    float high = 50;   // a file without its own range: black at sea level, white 50 units up
};

// A heightmap read from a file, ready for heightField::setHeights.
struct heightmap {
    int depth = 0;
    std::vector<float> heights;   // [i * points + j], as heightField's grid
    heightRange range;
    bool rangeFromFile = false;   // the file's own text chunk gave the range

    int points() const { return (1 << depth) + 1; }
};

enum heightmapFormat { pngHeightmap, rawHeightmap, unknownHeightmap };

// By the name's ending: .png, or .r16 / .raw.
heightmapFormat heightmapFormatOf(const std::string& path);

// The samples of field as the files hold them, row by row.
std::vector<unsigned short> heightSamples(const heightField& field);

// PNG with text chunks for the height range, spacing, depth, decay,
// displacement, the generator when it is not midpoint, the erosion passes
// and their scheme when there are any ("3 (tiled droplets)"), and the seed
// when one is given.
bool writeHeightmapPng(const heightField& field, std::optional<unsigned> seed, std::FILE* file,
                       std::string& reason);
bool writeHeightmapRaw(const heightField& field, std::FILE* file, std::string& reason);

// Writes the file whole or not at all, in the format its name asks for. On
// failure error is one line naming the path and the problem.
bool saveHeightmap(const heightField& field, std::optional<unsigned> seed, const std::string& path,
                   std::string& error);

// Reads a square greyscale PNG of 2^N + 1 pixels per side (N 1..10, any bit
// depth; an alpha channel is ignored). The height range is the chosen one when
// given, else the file's own, else heightRange's default. On failure returns
// false with error "cannot load heightmap '<path>': <problem>". rows, when
// set, is told of the rows decoded (of the side times the interlace passes);
// a stop it is asked for ends the load, failed.
bool loadHeightmap(const std::string& path, const std::optional<heightRange>& chosen,
                   heightmap& result, std::string& error, stepProgress* rows = nullptr);
// What loadHeightmap checks before the pixels (the file, its PNG signature and
// header, a range chunk before the pixels), without decoding them, and the
// depth the file's size gives. Damaged or missing pixel data, or a bad range
// chunk after them, only loadHeightmap finds.
bool checkHeightmap(const std::string& path, const std::optional<heightRange>& chosen, int& depth,
                    std::string& error);

// "LOW:HIGH" as two plain decimals (a leading minus allowed), low <= high,
// both within +-1000000.
bool parseHeightRange(const std::string& text, heightRange& range);

#endif
