// screenshot: GL read-back and PNG files written whole or not at all.
#include "screenshot.h"

#include <GL/glu.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "atomicFile.h"

namespace {
void pngError(png_structp png, png_const_charp message)
{
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    *reason = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Plain pointers only from here to the setjmp: a longjmp skips destructors.
bool encode(const rgbImage& image, FILE* file, std::string& reason)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, pngError, pngWarning);
    if (!png) {
        reason = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        reason = "out of memory";
        return false;
    }
    // setjmp alone as the condition: the C rules allow it in no larger expression.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; y++)
        png_write_row(png, image.at(0, y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

contentWriter pngWriter(const rgbImage& image)
{
    return [&image](FILE* file, std::string& reason) { return encode(image, file, reason); };
}

}

bool readPicture(int width, int height, rgbImage& image, std::string& error)
{
    image = rgbImage();
    const size_t rowBytes = size_t(width) * 3;
    std::vector<unsigned char> bottomUp(rowBytes * size_t(height));

    // Errors left from before are not this read's.
    for (int n = 0; n < 16 && glGetError() != GL_NO_ERROR; n++) {
    }
    GLint drawBuffer = 0, previousBuffer = 0, previousAlignment = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glGetIntegerv(GL_READ_BUFFER, &previousBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glReadBuffer(GLenum(drawBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);   // rows packed tight, whatever the width
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
        GLenum failure = glGetError();
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glReadBuffer(GLenum(previousBuffer));
    if (failure != GL_NO_ERROR) {
        // Whatever the buffer holds now is not the picture: better nothing than black.
        error = std::string("cannot read the picture back from GL: ") +
                reinterpret_cast<const char*>(gluErrorString(failure));
        return false;
    }

    // GL returns the bottom row first; PNG wants the top row first.
    image.width = width;
    image.height = height;
    image.pixels.resize(bottomUp.size());
    for (int y = 0; y < height; y++)
        std::memcpy(&image.pixels[size_t(y) * rowBytes], &bottomUp[size_t(height - 1 - y) * rowBytes],
                    rowBytes);
    return true;
}

bool savePng(const rgbImage& image, const std::string& path, std::string& error)
{
    return writeWholeFile(path, pngWriter(image), error);
}

std::string saveNumberedPng(const rgbImage& image, const std::string& prefix, std::string& error)
{
    std::vector<std::string> saved = writeNumberedFiles(prefix, {{".png", pngWriter(image)}}, error);
    return saved.empty() ? "" : saved[0];
}
