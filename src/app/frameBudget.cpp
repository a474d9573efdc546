// frameBudget: the bound from the last two frame times.
#include "frameBudget.h"

#include <algorithm>
#include <cassert>
#include <cmath>

frameBudget::frameBudget(double budgetMillis, float resting)
    : budget(budgetMillis), resting(resting), current(resting)
{
    assert(budgetMillis >= 0 && resting > 0 && resting <= ceiling);
}

void frameBudget::frameDrawn(double millis)
{
    const double before = previous;
    previous = millis;
    if (!on() || before < 0)
        return;
    const double fastest = std::min(before, millis), slowest = std::max(before, millis);
    double step = 1;
    if (fastest > overShare * budget)
        step = std::min(std::sqrt(fastest / budget), largestRise);
    else if (slowest < underShare * budget)
        step = std::max(std::sqrt(slowest / budget), largestFall);
    current = std::clamp(float(current * step), resting, ceiling);
}
