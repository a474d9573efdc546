// screenshotRequests: saving the pictures asked for, with a line for each numbered one.
#include "screenshotRequests.h"

#include <cstdio>
#include <iostream>

#include "screenshot.h"

void screenshotRequests::requestNamed(const std::string& path)
{
    captureWanted = true;
    capturePath = path;
    captureError.clear();
}

// Read from the buffer just drawn, before the swap: the frame is complete there,
// whereas the front buffer of a covered window may not hold it, and with some
// SDL builds drawing goes through a framebuffer object that has no front buffer.
void screenshotRequests::save(int width, int height)
{
    bool named = captureWanted;
    int numbered = numberedWanted;
    captureWanted = false;
    numberedWanted = 0;
    rgbImage picture;
    std::string error;
    bool read = readPicture(width, height, picture, error);
    if (named) {
        if (read)
            savePng(picture, capturePath, error);
        captureError = error;
    }
    for (int n = 0; n < numbered; n++) {
        std::string saved = read ? saveNumberedPng(picture, "terrain", error) : "";
        if (saved.empty())
            std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str());
        else
            std::cout << "Saved " << saved << "\n" << std::flush;
    }
}
