// A frame's colours and depths read back from the 400 x 400 window, and
// the depth-buffer comparison that says whether one picture stays within a
// bound in pixels of another (a level of detail against full resolution).
// Depths are those of the viewer's projection: 45 degrees, near 1, far 1000.
// No test framework: benchmarks use it too (depthPicture.h adds the checks).
#ifndef TESTS_DEPTHCOMPARE_H
#define TESTS_DEPTHCOMPARE_H

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

struct depthPicture {
    static const int size = 400;
    std::vector<unsigned char> rgb;
    std::vector<float> depth;
    GLenum error = GL_NO_ERROR;   // GL's error after reading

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
        p.error = glGetError();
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

// Per pixel, the nearest eye distance of the picture within `radius` pixels
// (a square, clamped to the picture): a minimum over rows, then over columns.
inline std::vector<double> nearestAround(const depthPicture& p, int radius)
{
    const int size = depthPicture::size;
    std::vector<double> eye(std::size_t(size) * size), rows(eye.size()), nearest(eye.size());
    for (std::size_t k = 0; k < eye.size(); k++)
        eye[k] = eyeDepth(p.depth[k]);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            double m = 1e30;
            for (int nx = std::max(0, x - radius); nx <= std::min(size - 1, x + radius); nx++)
                m = std::min(m, eye[std::size_t(y * size + nx)]);
            rows[std::size_t(y * size + x)] = m;
        }
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            double m = 1e30;
            for (int ny = std::max(0, y - radius); ny <= std::min(size - 1, y + radius); ny++)
                m = std::min(m, rows[std::size_t(ny * size + x)]);
            nearest[std::size_t(y * size + x)] = m;
        }
    return nearest;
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
    const std::vector<double> nearest = nearestAround(b, radius);
    int bad = 0;
    for (std::size_t k = 0; k < nearest.size(); k++) {
        const double z = eyeDepth(a.depth[k]);
        const double slack = pixels * unitsPerPixel * z + 2 * z * z / 65535.0;
        bad += z < nearest[k] - slack ? 1 : 0;
    }
    return bad;
}

// The radius a bound in pixels is checked within: the bound, plus one pixel
// for where rasterisation samples.
inline int boundRadius(float bound) { return int(std::ceil(bound)) + 1; }

// Pixels out of the bound either way: each pixel of `lod` is found in `full`
// near it and, for surfaces, the other way round. Outlines at a coarse level
// draw fewer lines, so where the full picture has a line the coarse one may
// have none near it: for them only the lines drawn are checked against the
// full picture.
inline int outOfBound(const depthPicture& lod, const depthPicture& full, float bound, bool surface)
{
    const int radius = boundRadius(bound);
    return nearerThanAround(lod, full, radius, radius) + (surface ? nearerThanAround(full, lod, radius, radius) : 0);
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
