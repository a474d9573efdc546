// lodFrustum: the view's six clip planes, worked out once per choice, and
// where a box lies against them. No GL.
#ifndef LODFRUSTUM_H
#define LODFRUSTUM_H

#include "lodBox.h"
#include "lodCamera.h"

class lodFrustum {
public:
    enum side { outside, across, inside };

    explicit lodFrustum(const lodCamera& camera);
    side place(const lodBox& box) const;

private:
    double planes[6][4];
};

#endif
