// frameBudget: the level of detail's pixel bound while the view moves, chosen
// frame by frame from the measured frame times so that frames fit a budget:
// coarser while frames take too long, back towards the resting bound while
// they take much less. No clock of its own, no GL.
#ifndef FRAMEBUDGET_H
#define FRAMEBUDGET_H

#include <array>

class frameBudget {
public:
    // The coarsest bound it goes to, in pixels.
    static constexpr float ceiling = 32;
    // Frames between these shares of the budget leave the bound as it is, so
    // that a frame time hovering about the budget does not make it flicker.
    static constexpr double overShare = 1.15, underShare = 0.7;
    // A step aims at frames of this share of the budget, not at the budget
    // itself: the frames that build new pieces as the view turns take more
    // than the steady ones, and they must fit too.
    static constexpr double aimShare = 0.6;
    // The most one step changes the bound: up to twice as coarse, and back
    // by a fifth, so that falling back does not overshoot into frames over
    // the budget.
    static constexpr double largestRise = 2, largestFall = 0.8;
    // A fall finer than this is not worth the frame that builds every piece
    // in view anew.
    static constexpr double smallestFall = 0.9;
    // Frames in a row well under the budget before the bound falls: falling
    // is only worth it when the view stays cheap.
    static constexpr int fallAfter = 8;

    // budgetMillis 0 keeps the resting bound always (off). resting is the
    // bound at rest, in pixels: 0 < resting <= ceiling.
    frameBudget(double budgetMillis, float resting);

    bool on() const { return budget > 0; }
    double budgetMillis() const { return budget; }
    float restingBound() const { return resting; }
    // The bound for the next frame while the view moves.
    float bound() const { return current; }

    // A frame drawn at bound() took millis and drew triangles. The bound
    // rises when two of the last three frames are over the budget, so one
    // spike changes nothing but slow frames between fast ones do. It falls
    // when fallAfter frames in a row are well under it and their mean would
    // still come under the aim at the finer bound. A frame's time is taken
    // as a fixed part and a part per triangle, the line the recent frames'
    // times make against their triangles (without one, all of it per
    // triangle); the triangles grow with the inverse square of the bound,
    // and each step aims at aimShare of the budget by that. The first frame
    // after a step builds the new bound's pieces and is not counted.
    void frameDrawn(double millis, double triangles = 0);
    // The fixed part of a frame's time the recent frames showed last, in ms:
    // 0 until they have drawn different numbers of triangles. Kept while
    // later frames draw alike, as those say nothing new of it.
    double fixedMillis() const { return learnt.fixed; }
    // A frame drawn at the resting bound took millis. Until the view first
    // moves the controller knows nothing better, so the first motion starts
    // at the bound that time comes to at the aim by the square law, never
    // finer than the resting bound: from a slow resting picture, not a slide
    // show until it has risen. A guess too coarse falls back as any bound.
    void frameRested(double millis);

private:
    double budget;
    float resting;
    float current;
    struct frame {
        double millis = 0, triangles = 0;
    };
    // The counted frames since the last step, newest first; 0 ms for none yet.
    std::array<frame, 3> recent{};
    // The counted frames' triangles and times, the last `fitted` of them,
    // for the line of time over triangles.
    static constexpr int fitted = 64;
    std::array<double, fitted> fitTriangles{}, fitMillis{};
    int fitCount = 0;
    int fastInARow = 0;         // counted frames in a row well under the budget
    frame fast;                 // their times and triangles summed
    bool settling = false;      // the next frame is the first at a new bound
    bool moved = false;         // a moving frame was drawn

    struct line {
        bool known = false;
        double fixed = 0, perTriangle = 0;   // ms, ms per triangle
    };
    line learnt;                // the last line the frames made
    void remember(double millis, double triangles);
    line fit() const;
    double trianglePart(const frame& f) const;
    double rise() const;
    double fall() const;
    void step(double factor);
};

#endif
