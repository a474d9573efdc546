// horizon: how far up each column of the view nearer land is known to cover
// the screen, for leaving out land wholly behind it. Boxes are projected
// through the camera (clipped at the near plane) and each column of pixels
// keeps one covered span [from, to] in window rows. A box only extends the
// span where it overlaps it, so the span stays covered without gaps; it
// starts below the bottom row, or above what exclude() marks as unsure. No GL.
#ifndef HORIZON_H
#define HORIZON_H

#include <vector>

#include "lodBox.h"
#include "lodCamera.h"

class horizon {
public:
    explicit horizon(const lodCamera& camera);

    // Rows up to the top of this box's image are not known to be covered
    // (the view passes below the landscape's edge there): spans start above it.
    void exclude(const lodBox& box);
    // Every ray through the box's image meets something drawn no farther than
    // the box: its image extends the covered spans it overlaps.
    void cover(const lodBox& box);
    // Whether the box's whole image, with a pixel to spare, lies in covered spans.
    bool hides(const lodBox& box) const;

    // What the image is worked out in: window coordinates, a box's image,
    // the rows it reaches on a vertical line.
    struct point {
        double x, y;
    };
    struct polygon {   // at most 8 corners and 12 edges' crossings of the near plane
        point at[20];
        int size = 0;
    };
    struct span {
        double low, high;
        bool empty() const { return low > high; }
        void add(double y);
    };

private:
    const lodCamera& camera;
    std::vector<double> from, to;      // per column: the covered span, window rows
    mutable std::vector<span> lines;   // per vertical line, reused

    // The box's image in window coordinates: a convex polygon, counter-clockwise;
    // empty when the box is wholly behind the near plane.
    polygon image(const lodBox& box) const;
    bool showsAbove(const lodBox& box) const;
    // Fills lines with what the shape reaches on the vertical lines first ... last.
    void reach(const polygon& shape, int first, int last) const;
    // Every row the shape reaches over column c, a column to spare on each
    // side, from lines filled by reach() from line `first`.
    span aroundColumn(int c, int first) const;
};

#endif
