// pngWriter: libpng's write calls in their order, its errors caught by setjmp.
#include "pngWriter.h"

#include <csetjmp>

namespace {
void writeError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}
}

// Everything is prepared by the caller and not changed after the setjmp, so a
// libpng error that jumps back skips no destructor and reads no stale local.
bool writePng(std::FILE* file, const pngLayout& layout, const std::vector<const unsigned char*>& rows,
              const std::vector<png_text>& text, std::string& reason)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, writeError, ignoreWarning);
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
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth,
                 layout.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!text.empty())
        png_set_text(png, info, text.data(), int(text.size()));
    png_write_info(png, info);
    for (const unsigned char* row : rows)
        png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
