// lodBox: an axis-aligned box in the landscape's coordinates, the shape every
// level-of-detail and horizon query takes. No GL.
#ifndef LODBOX_H
#define LODBOX_H

#include <algorithm>

struct lodBox {
    float low[3];
    float high[3];

    // Corner k: x from bit 1, y from bit 2, z from bit 4 (set: high side).
    float x(int k) const { return k & 1 ? high[0] : low[0]; }
    float y(int k) const { return k & 2 ? high[1] : low[1]; }
    float z(int k) const { return k & 4 ? high[2] : low[2]; }

    // Grows to hold the point p (x, y, z).
    void include(const float p[3])
    {
        for (int k = 0; k < 3; k++) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    // Grows to hold the box b.
    void include(const lodBox& b)
    {
        for (int k = 0; k < 3; k++) {
            low[k] = std::min(low[k], b.low[k]);
            high[k] = std::max(high[k], b.high[k]);
        }
    }
};

// A box holding nothing yet: the first point included becomes it.
inline lodBox emptyBox() { return {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}}; }

#endif
