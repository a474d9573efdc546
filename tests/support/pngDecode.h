// Decodes a PNG file with libpng's own reader, independent of the writer
// under test, into 8-bit RGB rows top first.
#ifndef TESTS_PNGDECODE_H
#define TESTS_PNGDECODE_H

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

// Check ok before using the pixels: a decode that fails midway leaves rgb sized but width and
// height at 0.
struct decodedPng {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // With width 4, at(1, 2) points to byte (2 * 4 + 1) * 3 = 27; the caller keeps x and y in
    // range.
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

inline decodedPng decodePng(const std::string& path)
{
    decodedPng result;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        result.error = image.message;
        return result;
    }
    // Must precede the sizing, as PNG_IMAGE_SIZE works out bytes per pixel from the format.
    image.format = PNG_FORMAT_RGB;
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    // Stride 0 packs the rows without padding, as at() assumes.
    if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
        result.error = image.message;
        png_image_free(&image);
        return result;
    }
    result.ok = true;
    result.width = int(image.width);
    result.height = int(image.height);
    return result;
}

#endif
