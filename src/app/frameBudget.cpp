// frameBudget: the bound from the last frame times and their triangles.
#include "frameBudget.h"

#include <algorithm>
#include <cassert>
#include <cmath>

frameBudget::frameBudget(double budgetMillis, float resting)
    : budget(budgetMillis), resting(resting), current(resting)
{
    assert(budgetMillis >= 0 && resting > 0 && resting <= ceiling);
}

void frameBudget::frameDrawn(double millis, double triangles)
{
    if (!on())
        return;
    moved = true;
    if (settling) {
        settling = false;
        return;
    }
    remember(millis, triangles);
    double factor = rise();
    if (factor == 1)
        factor = fall();
    if (factor != 1)
        step(factor);
}

void frameBudget::frameRested(double millis)
{
    if (!on() || moved)
        return;
    const double factor = std::max(std::sqrt(millis / (aimShare * budget)), 1.0);
    current = std::min(float(resting * factor), ceiling);
}

void frameBudget::remember(double millis, double triangles)
{
    recent[2] = recent[1];
    recent[1] = recent[0];
    recent[0] = {millis, triangles};
    fitTriangles[std::size_t(fitCount % fitted)] = triangles;
    fitMillis[std::size_t(fitCount % fitted)] = millis;
    fitCount++;
    if (const line l = fit(); l.known)
        learnt = l;
    if (millis < underShare * budget) {
        fast = fastInARow == 0 ? frame{millis, triangles} : frame{fast.millis + millis, fast.triangles + triangles};
        fastInARow++;
    } else {
        fastInARow = 0;
    }
}

// The least-squares line of time over the counted frames' triangles, its
// fixed part kept between 0 and most of the fastest frame's time (a busy
// moment raises the times, not the cost of a triangle); none when
// the triangles hardly differ or the time does not grow with them, as then
// the line says nothing.
frameBudget::line frameBudget::fit() const
{
    const int n = std::min(fitCount, fitted);
    if (n < 2)
        return {};
    double meanT = 0, meanMs = 0, fastest = fitMillis[0];
    for (std::size_t k = 0; k < std::size_t(n); k++) {
        meanT += fitTriangles[k] / n;
        meanMs += fitMillis[k] / n;
        fastest = std::min(fastest, fitMillis[k]);
    }
    double spread = 0, covariance = 0;
    for (std::size_t k = 0; k < std::size_t(n); k++) {
        const double dT = fitTriangles[k] - meanT;
        spread += dT * dT;
        covariance += dT * (fitMillis[k] - meanMs);
    }
    if (spread <= 0.01 * meanT * meanT * n || covariance <= 0)
        return {};
    const double slope = covariance / spread;
    return {true, std::clamp(meanMs - slope * meanT, 0.0, 0.9 * fastest), slope};
}

// The part of a frame's time that scales with its triangles, and so with
// the inverse square of the bound: by the line last learnt, else all of it.
double frameBudget::trianglePart(const frame& f) const
{
    return learnt.known ? std::min(learnt.perTriangle * f.triangles, f.millis) : f.millis;
}

// Over the budget in two of the last three frames: the factor that brings
// the faster of those two to the aim. By the line when known: none when it
// puts that frame within the aim (it was slow for what the bound does not
// change), and as far as a rise goes when its fixed part alone is over.
double frameBudget::rise() const
{
    frame slow[3];
    int count = 0;
    for (const frame& f : recent)
        if (f.millis > overShare * budget)
            slow[count++] = f;
    if (count < 2)
        return 1;
    const frame faster = *std::min_element(slow, slow + count,
                                           [](const frame& a, const frame& b) { return a.millis < b.millis; });
    const double aim = aimShare * budget;
    if (!learnt.known)
        return std::clamp(std::sqrt(faster.millis / aim), 1.0, largestRise);
    const double part = learnt.perTriangle * faster.triangles;
    if (learnt.fixed >= aim)
        return largestRise;
    return std::clamp(std::sqrt(part / (aim - learnt.fixed)), 1.0, largestRise);
}

// The fast frames in a row, on average, at the aim: no fall when that is
// hardly finer, as the frames would then come back over it.
double frameBudget::fall() const
{
    if (fastInARow < fallAfter)
        return 1;
    const frame mean{fast.millis / fastInARow, fast.triangles / fastInARow};
    const double room = aimShare * budget - mean.millis;
    if (room <= 0)
        return 1;
    const double factor = 1 / std::sqrt(1 + room / trianglePart(mean));
    return factor > smallestFall ? 1 : std::max(factor, largestFall);
}

void frameBudget::step(double factor)
{
    const float next = std::clamp(float(current * factor), resting, ceiling);
    if (next == current)
        return;
    current = next;
    recent = {};
    fastInARow = 0;
    settling = true;
}
