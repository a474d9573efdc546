// screenshot: the picture read back from GL, to be saved by pictureFile.
#include "screenshot.h"

#include <GL/glu.h>

#include <cstring>
#include <vector>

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
