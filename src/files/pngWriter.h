// pngWriter: one PNG image written by libpng to an open file, for the
// screenshots and the heightmaps; a libpng error comes back as a reason.
#ifndef PNGWRITER_H
#define PNGWRITER_H

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

struct pngLayout {
    int width;
    int height;
    int bitDepth;     // 8 or 16 bits a sample
    int colourType;   // PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_GRAY ...
};

// rows[y] is row y from the top, in PNG's byte order (16-bit samples big
// endian); text holds the text chunks, none if empty.
bool writePng(std::FILE* file, const pngLayout& layout, const std::vector<const unsigned char*>& rows,
              const std::vector<png_text>& text, std::string& reason);

#endif
