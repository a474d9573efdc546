// screenshot: GL read-back and PNG files written whole or not at all.
#include "screenshot.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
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

mode_t fileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;   // as an ordinary new file would get, not mkstemp's 0600
}

// Encodes the image into a fresh temporary file named after path; returns its
// name, or "" with reason set (and nothing left on disk).
std::string writeTemporary(const rgbImage& image, const std::string& path, std::string& reason)
{
    std::string name = path + ".XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) {
        reason = std::strerror(errno);
        return "";
    }
    fchmod(fd, fileMode());
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        reason = std::strerror(errno);
        close(fd);
        unlink(name.c_str());
        return "";
    }
    bool encoded = encode(image, file, reason);
    bool flushed = std::fflush(file) == 0 && fsync(fd) == 0;
    if (encoded && !flushed)
        reason = std::strerror(errno);
    bool closed = std::fclose(file) == 0;
    if (encoded && flushed && !closed)
        reason = std::strerror(errno);
    if (!(encoded && flushed && closed)) {
        unlink(name.c_str());
        return "";
    }
    return name;
}

std::string numberedName(const std::string& prefix, int number)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return prefix + "-" + digits + ".png";
}
}

rgbImage readPicture(int width, int height)
{
    rgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 3);
    const size_t rowBytes = size_t(width) * 3;
    std::vector<unsigned char> bottomUp(image.pixels.size());

    GLint drawBuffer = 0, previousBuffer = 0, previousAlignment = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glGetIntegerv(GL_READ_BUFFER, &previousBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glReadBuffer(GLenum(drawBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);   // rows packed tight, whatever the width
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glReadBuffer(GLenum(previousBuffer));

    // GL returns the bottom row first; PNG wants the top row first.
    for (int y = 0; y < height; y++)
        std::memcpy(&image.pixels[size_t(y) * rowBytes], &bottomUp[size_t(height - 1 - y) * rowBytes],
                    rowBytes);
    return image;
}

bool savePng(const rgbImage& image, const std::string& path, std::string& error)
{
    std::string reason;
    std::string temporary = writeTemporary(image, path, reason);
    if (!temporary.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = std::strerror(errno);
        unlink(temporary.c_str());
        temporary.clear();
    }
    if (temporary.empty()) {
        error = "cannot write '" + path + "': " + reason;
        return false;
    }
    return true;
}

std::string saveNumberedPng(const rgbImage& image, const std::string& prefix, std::string& error)
{
    std::string reason;
    std::string temporary = writeTemporary(image, prefix, reason);
    if (temporary.empty()) {
        error = "cannot write '" + numberedName(prefix, 1) + "': " + reason;
        return "";
    }
    // link() never replaces an existing name, so a taken number is simply skipped,
    // even when another program creates it between our look and our write.
    std::string saved;
    for (int number = 1; number <= 9999 && saved.empty(); number++) {
        std::string name = numberedName(prefix, number);
        if (link(temporary.c_str(), name.c_str()) == 0)
            saved = name;
        else if (errno != EEXIST) {
            error = "cannot write '" + name + "': " + std::strerror(errno);
            break;
        }
    }
    if (saved.empty() && error.empty())
        error = "cannot write '" + numberedName(prefix, 9999) + "': every number is taken";
    unlink(temporary.c_str());
    return saved;
}
