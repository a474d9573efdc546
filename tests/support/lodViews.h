// Views and landscapes for level-of-detail tests without GL: a camera as
// gluLookAt and gluPerspective would set it for the viewer's window, and a
// landscape grown from a seeded engine.
#ifndef TESTS_LODVIEWS_H
#define TESTS_LODVIEWS_H

#include <cmath>
#include <random>

#include "heightField.h"
#include "lodCamera.h"

// Column-major look-at and perspective (45 degrees, aspect 1, near 1, far 1000).
inline lodCamera camera(const double eye[3], const double target[3])
{
    lodCamera c{};
    double f[3], len = 0;
    for (int k = 0; k < 3; k++) {
        f[k] = target[k] - eye[k];
        len += f[k] * f[k];
    }
    len = std::sqrt(len);
    for (double& v : f)
        v /= len;
    const double up[3] = {0, 1, 0};
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (double& v : s)
        v /= sl;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    double* m = c.modelview;
    for (int k = 0; k < 3; k++) {
        m[k * 4 + 0] = s[k];
        m[k * 4 + 1] = u[k];
        m[k * 4 + 2] = -f[k];
    }
    m[15] = 1;
    for (int r = 0; r < 3; r++)
        m[12 + r] = -(m[r] * eye[0] + m[4 + r] * eye[1] + m[8 + r] * eye[2]);
    const double cot = 1 / std::tan(22.5 * M_PI / 180), n = 1, far = 1000;
    double* p = c.projection;
    p[0] = cot;
    p[5] = cot;
    p[10] = (far + n) / (n - far);
    p[11] = -1;
    p[14] = 2 * far * n / (n - far);
    c.viewport[2] = c.viewport[3] = 400;
    return c;
}

// A landscape of the depth and generator, its draws from a 15-bit engine
// seeded with 1, decay 0.5, displacement 100.
inline heightField grownAt(int depth, heightField::generatorKind generator)
{
    static std::mt19937 integers;
    heightField land;
    land.generator = generator;
    land.setDepth(depth);
    land.decay = 0.5f;
    land.displacement = 100.0f;
    integers.seed(1);
    land.nextRandom = [] { return int(integers() & 0x7fff); };
    land.generate();
    return land;
}

#endif
