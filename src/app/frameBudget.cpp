// frameBudget: the bound from the last frame times.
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
    recent = {millis, recent[0], recent[1]};
    fitTriangles[std::size_t(fitCount % fitted)] = triangles;
    fitMillis[std::size_t(fitCount % fitted)] = millis;
    fitCount++;
    if (millis < underShare * budget) {
        slowestFast = fastInARow == 0 ? millis : std::max(slowestFast, millis);
        fastInARow++;
    } else {
        fastInARow = 0;
    }
}

// The intercept of the least-squares line of time over triangles, kept
// between 0 and most of the fastest frame's time; 0 when the triangles
// hardly differ, as then the line says nothing.
double frameBudget::fixedMillis() const
{
    const int n = std::min(fitCount, fitted);
    if (n < 2)
        return 0;
    double meanT = 0, meanMs = 0, fastest = fitMillis[0];
    for (int k = 0; k < n; k++) {
        meanT += fitTriangles[std::size_t(k)] / n;
        meanMs += fitMillis[std::size_t(k)] / n;
        fastest = std::min(fastest, fitMillis[std::size_t(k)]);
    }
    double spread = 0, covariance = 0;
    for (int k = 0; k < n; k++) {
        const double dT = fitTriangles[std::size_t(k)] - meanT;
        spread += dT * dT;
        covariance += dT * (fitMillis[std::size_t(k)] - meanMs);
    }
    if (spread <= 0.01 * meanT * meanT * n || covariance <= 0)
        return 0;
    return std::clamp(meanMs - covariance / spread * meanT, 0.0, 0.9 * fastest);
}

// The factor on the bound that brings a frame of millis to the aim, its
// fixed part left as it is; at least the largest rise when the fixed part
// alone is over the aim.
double frameBudget::towardsAim(double millis, double fixed) const
{
    const double aim = aimShare * budget;
    if (fixed >= aim)
        return millis > aim ? largestRise : 1;
    return std::sqrt(std::max(millis - fixed, 0.0) / (aim - fixed));
}

// Over the budget in two of the last three frames: the faster of those two
// at the aim.
double frameBudget::rise() const
{
    double slow[3];
    int count = 0;
    for (double t : recent)
        if (t > overShare * budget)
            slow[count++] = t;
    if (count < 2)
        return 1;
    const double faster = *std::min_element(slow, slow + count);
    return std::clamp(towardsAim(faster, fixedMillis()), 1.0, largestRise);
}

// The slowest of the fast frames in a row, at the aim: no fall when that
// is hardly finer, as the frames would then come back over it.
double frameBudget::fall() const
{
    if (fastInARow < fallAfter)
        return 1;
    const double factor = towardsAim(slowestFast, fixedMillis());
    return factor > smallestFall ? 1 : std::max(factor, largestFall);
}

void frameBudget::step(double factor)
{
    const float next = std::clamp(float(current * factor), resting, ceiling);
    if (next == current)
        return;
    current = next;
    recent = {-1, -1, -1};
    fastInARow = 0;
    settling = true;
}
