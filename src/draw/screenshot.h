// screenshot: reads the picture back from GL; pictureFile saves it.
#ifndef SCREENSHOT_H
#define SCREENSHOT_H

#include <string>

#include "pictureFile.h"

// Reads width x height pixels from the colour buffer being drawn into (the
// back buffer, or the framebuffer object the windowing library draws through),
// so called before the swap it gets the finished frame. The read buffer and
// pack alignment are put back afterwards. When GL reports an error for the
// read, returns false with a one-line reason and leaves image empty.
bool readPicture(int width, int height, rgbImage& image, std::string& error);

#endif
