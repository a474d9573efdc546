// lodFrustum: the planes taken from the product of projection and modelview,
// so that a box is tested in the landscape's own coordinates.
#include "lodFrustum.h"

#include <algorithm>

namespace {
// Row r of the column-major matrix m, as four numbers.
void matrixRow(const double m[16], int r, double out[4])
{
    for (int c = 0; c < 4; c++)
        out[c] = m[c * 4 + r];
}

void multiply(const double a[16], const double b[16], double out[16])
{
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) {
            double sum = 0;
            for (int k = 0; k < 4; k++)
                sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}
}

lodFrustum::lodFrustum(const lodCamera& camera)
{
    double clip[16];
    multiply(camera.projection, camera.modelview, clip);
    double rows[4][4];
    for (int r = 0; r < 4; r++)
        matrixRow(clip, r, rows[r]);
    // Planes w + x, w - x, w + y, w - y, w + z, w - z: inside where >= 0.
    for (int axis = 0; axis < 3; axis++)
        for (int sign : {1, -1})
            for (int k = 0; k < 4; k++)
                planes[2 * axis + (sign < 0)][k] = rows[3][k] + sign * rows[axis][k];
}

// Outside when all eight corners are outside one plane; wholly inside when
// all are inside every plane. Per plane only two corners decide: the one
// farthest along its normal (outside only if that one is) and the one
// farthest against it (inside only if that one is).
lodFrustum::side lodFrustum::place(const lodBox& box) const
{
    side placed = inside;
    for (const auto& plane : planes) {
        double most[3], least[3];
        for (int k = 0; k < 3; k++) {
            const double a = plane[k] * double(box.low[k]), b = plane[k] * double(box.high[k]);
            most[k] = std::max(a, b);
            least[k] = std::min(a, b);
        }
        // Summed in the order a corner's value is: the same roundings.
        if (most[0] + most[1] + most[2] + plane[3] < 0)
            return outside;
        if (least[0] + least[1] + least[2] + plane[3] < 0)
            placed = across;
    }
    return placed;
}
