// frameBudget: the level of detail's pixel bound while the view moves, chosen
// frame by frame from the measured frame times so that frames fit a budget:
// coarser while frames take too long, back towards the resting bound while
// they take much less. No clock of its own, no GL.
#ifndef FRAMEBUDGET_H
#define FRAMEBUDGET_H

class frameBudget {
public:
    // The coarsest bound it goes to, in pixels.
    static constexpr float ceiling = 32;
    // Frames between these shares of the budget leave the bound as it is, so
    // that a frame time hovering about the budget does not make it flicker.
    static constexpr double overShare = 1.15, underShare = 0.7;
    // The most one step changes the bound: up to half as coarse again, and
    // back by a fifth, so that falling back does not overshoot into frames
    // over the budget.
    static constexpr double largestRise = 1.5, largestFall = 0.8;

    // budgetMillis 0 keeps the resting bound always (off). resting is the
    // bound at rest, in pixels: 0 < resting <= ceiling.
    frameBudget(double budgetMillis, float resting);

    bool on() const { return budget > 0; }
    double budgetMillis() const { return budget; }
    float restingBound() const { return resting; }
    // The bound for the next frame while the view moves.
    float bound() const { return current; }

    // A frame drawn at bound() took millis. The bound moves only when this
    // frame and the one before are both over the budget (then it rises) or
    // both well under it (then it falls), so one spike changes nothing; each
    // step is about the square root of the time's ratio to the budget, as
    // the triangles drawn shrink about with the square of the bound.
    void frameDrawn(double millis);

private:
    double budget;
    float resting;
    float current;
    double previous = -1;   // the frame time before the last; -1 for none yet
};

#endif
