// tileStitch: the lines that join two endless tiles' outlines along the
// edge they share. Drawn at two levels (or by two levels of detail), each
// tile's border line passes through its own points: where one tile's lines
// end on the border the other tile's border line may pass above or below,
// and the lines would stop short of each other. A stitch is a vertical
// line in the border's plane from each point of either border line to the
// other line, where they differ. No GL.
#ifndef TILESTITCH_H
#define TILESTITCH_H

#include <array>
#include <vector>

#include "heightField.h"

struct tileStitch {
    // A tile's border line as drawn: its points' positions along the
    // border (increasing) and heights.
    struct borderLine {
        std::vector<float> along;
        std::vector<float> height;
    };
    // Each stitch: the position along the border and the two heights it joins.
    std::vector<std::array<float, 3>> lines;

    // The field's side (0 low i, 1 high i, 2 low j, 3 high j) through the
    // points of breaks (indices along the side, as tileSkirt::drawnBorder
    // gives them), along z for the first two sides and x for the others.
    static borderLine lineOf(const heightField& field, int side, const std::vector<int>& breaks);
    // The stitches between two border lines over the same edge.
    static tileStitch between(const borderLine& a, const borderLine& b);
};

#endif
