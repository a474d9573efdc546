// viewLog: what each frame over an endless world drew, so that a benchmark
// can draw it again (--view-log): one line per world shown,
//   world SEED DECAY DISPLACEMENT DEPTH CENTRE_X CENTRE_Z
// (the world's own seed, and the world position GL's origin stands for),
// then one line per frame drawn,
//   frame START BOUND MODE RELIEF PAWN_X PAWN_Z M0..M15 P0..P15 V0..V3 N
//         A B DRAWN WANTED (N times)
// START as in the frame log, BOUND its bound in pixels, MODE 0 lit
// triangles, 1 Bezier, 2 outlines, RELIEF 1 in the relief look, the pawn in
// world units, the modelview and projection matrices (column-major) and the
// viewport of the frame, and each tile (a, b) the frame may have seen with
// the level drawn and the level wanted (-1: none). Numbers are written so
// that reading them back gives the same bits. Each line is written out at once.
#ifndef VIEWLOG_H
#define VIEWLOG_H

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "endlessView.h"

class viewLog {
public:
    struct frame {
        double start;   // seconds, as the frame log's
        endlessView::style look;
        double pawnX, pawnZ;
        lodCamera camera;
        std::vector<endlessView::tileSeen> tiles;
    };

    viewLog() = default;
    ~viewLog();
    viewLog(const viewLog&) = delete;
    viewLog& operator=(const viewLog&) = delete;

    // Creates or empties path; false with the reason in error when it cannot.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file != nullptr; }
    // Nothing when not open.
    void worldShown(const endlessWorld& world, int depth, std::array<double, 2> centre);
    void frameDrawn(const frame& f);

private:
    std::FILE* file = nullptr;
};

#endif
