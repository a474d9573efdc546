// screenshot: GL read-back and PNG files written whole or not at all.
#include "screenshot.h"

#include <fcntl.h>
#include <GL/glu.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int (*hardLink)(const char* from, const char* to) = ::link;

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

// A name beside path that no other file has, for a file created only if new.
std::string temporaryName(const std::string& path, unsigned attempt)
{
    static unsigned counter = 0;
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    unsigned long mix = (unsigned long)(now) ^ ((unsigned long)getpid() << 16) ^
                        (++counter * 7919ul) ^ attempt;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%06lx", mix & 0xFFFFFFul);
    return path + suffix;
}

// Creates a new file, never opening an existing one. Mode 0666 lets the kernel
// apply the umask, so the file gets the usual permissions of a new file.
int createNew(const std::string& name)
{
    return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// Encodes the image into a fresh temporary file named after path; returns its
// name, or "" with reason set (and nothing left on disk).
std::string writeTemporary(const rgbImage& image, const std::string& path, std::string& reason)
{
    std::string name;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; attempt++) {
        name = temporaryName(path, attempt);
        fd = createNew(name);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        reason = std::strerror(errno);
        return "";
    }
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
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return prefix + "-" + digits + ".png";
}

// What link() answers on file systems without hard links (FAT, many network
// and FUSE mounts).
bool noHardLinks(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV ||
           error == ENOSYS;
}

// Gives the temporary file the name without hard links: the name is claimed
// by creating it empty (fails if taken), then the complete file is renamed
// over that claim, so a reader never sees a half-written picture. Returns 0,
// or -1 with errno set as link() would.
int claimAndRename(const std::string& temporary, const std::string& name)
{
    int fd = createNew(name);
    if (fd < 0)
        return -1;
    close(fd);
    if (std::rename(temporary.c_str(), name.c_str()) != 0) {
        int error = errno;
        unlink(name.c_str());
        errno = error;
        return -1;
    }
    return 0;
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
    // Neither does the exclusive create used where there are no hard links.
    std::string saved;
    bool linksWork = true;
    for (int number = 1; number <= 9999 && saved.empty(); number++) {
        std::string name = numberedName(prefix, number);
        int result = linksWork ? hardLink(temporary.c_str(), name.c_str()) : -1;
        if (result != 0 && linksWork && noHardLinks(errno))
            linksWork = false;
        if (!linksWork)
            result = claimAndRename(temporary, name);
        if (result == 0)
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
