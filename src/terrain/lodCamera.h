// lodCamera: what the level of detail and the horizon need from GL's camera,
// as plain numbers, so that both work without GL.
#ifndef LODCAMERA_H
#define LODCAMERA_H

#include <array>

// Column-major matrices as glGetDoublev returns them, and the viewport
// (x, y, width, height).
struct lodCamera {
    double modelview[16];
    double projection[16];
    int viewport[4];

    // A point in eye space.
    std::array<double, 3> toEye(double x, double y, double z) const
    {
        const double* m = modelview;
        return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                m[2] * x + m[6] * y + m[10] * z + m[14]};
    }
    // Where the eye is, in the landscape's coordinates: -R^T t for modelview [R t].
    void eyePosition(double eye[3]) const
    {
        const double* m = modelview;
        for (int k = 0; k < 3; k++)
            eye[k] = -(m[4 * k] * m[12] + m[4 * k + 1] * m[13] + m[4 * k + 2] * m[14]);
    }
    // The near plane's distance, from the projection: n = P[14] / (P[10] - 1).
    double nearPlane() const { return projection[14] / (projection[10] - 1); }
};

#endif
