// A frame's colours and depths read back from the 400 x 400 test window, and
// the depth-buffer comparison that says whether one picture stays within a
// bound in pixels of another (a level of detail against full resolution).
// Depths are those of the viewer's projection: 45 degrees, near 1, far 1000.
#ifndef TESTS_DEPTHPICTURE_H
#define TESTS_DEPTHPICTURE_H

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

struct depthPicture {
    static const int size = 400;
    std::vector<unsigned char> rgb;
    std::vector<float> depth;

    // The frame just drawn, from the buffer it was drawn into.
    static depthPicture read()
    {
        depthPicture p;
        p.rgb.resize(size * size * 3);
        p.depth.resize(size * size);
        GLint drawBuffer = 0;
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
        glReadBuffer(GLenum(drawBuffer));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
        glReadPixels(0, 0, size, size, GL_DEPTH_COMPONENT, GL_FLOAT, p.depth.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return p;
    }
    const unsigned char* at(int x, int y) const { return &rgb[std::size_t((y * size + x) * 3)]; }
    float depthAt(int x, int y) const { return depth[std::size_t(y * size + x)]; }
};

// Window depth to eye distance under the viewer's projection (near 1, far 1000).
inline double eyeDepth(float window)
{
    const double n = 1, f = 1000;
    return f * n / (f - double(window) * (f - n));
}

// Pixels of `a` nearer than anything of `b` within `radius` pixels by more
// than the slack: at distance z, the world size of `pixels` pixels there plus
// two steps of the 16-bit depth buffer. A surface moved by at most the bound
// on screen shows nothing nearer than the other picture shows close by; it
// may show something farther, where one picture's ridge hides what the
// other's, a pixel lower, lets through, so that side is checked by calling
// this the other way round.
inline int nearerThanAround(const depthPicture& a, const depthPicture& b, int radius, double pixels)
{
    const int size = depthPicture::size;
    const double unitsPerPixel = 2.0 * std::tan(22.5 * M_PI / 180) / size;   // per unit of depth
    int bad = 0;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const double z = eyeDepth(a.depthAt(x, y));
            const double slack = pixels * unitsPerPixel * z + 2 * z * z / 65535.0;
            double nearest = 1e30;
            for (int dy = -radius; dy <= radius; dy++)
                for (int dx = -radius; dx <= radius; dx++) {
                    const int nx = std::clamp(x + dx, 0, size - 1), ny = std::clamp(y + dy, 0, size - 1);
                    nearest = std::min(nearest, eyeDepth(b.depthAt(nx, ny)));
                }
            bad += z < nearest - slack ? 1 : 0;
        }
    return bad;
}

// The radius a bound in pixels is checked within: the bound, plus one pixel
// for where rasterisation samples.
inline int boundRadius(float bound) { return int(std::ceil(bound)) + 1; }

// Each pixel of `lod` is found in `full` near it and, for surfaces, the
// other way round. Outlines at a coarse level draw fewer lines, so where the
// full picture has a line the coarse one may have none near it: for them
// only the lines drawn are checked against the full picture.
inline void expectWithinBound(const depthPicture& lod, const depthPicture& full, float bound, bool surface)
{
    const int radius = boundRadius(bound);
    EXPECT_EQ(nearerThanAround(lod, full, radius, radius), 0);
    if (surface) {
        EXPECT_EQ(nearerThanAround(full, lod, radius, radius), 0);
    }
}

inline bool isBackground(const unsigned char* p) { return p[0] == 255 && p[1] == 0 && p[2] == 0; }

// Red shows where nothing was drawn; the lit landscape has no red in it
// (its materials are green and blue). Background in the LOD picture with no
// background within `reach` pixels of it in the full-resolution one is a
// hole: within the bound an outline against the background may move, but
// nothing inside the land may open.
inline int holes(const depthPicture& lod, const depthPicture& full, int reach)
{
    int found = 0;
    const int size = depthPicture::size;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            if (!isBackground(lod.at(x, y)))
                continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; dy++)
                for (int dx = -reach; dx <= reach && !near; dx++)
                    near = isBackground(full.at(std::clamp(x + dx, 0, size - 1),
                                                std::clamp(y + dy, 0, size - 1)));
            found += near ? 0 : 1;
        }
    return found;
}

#endif
