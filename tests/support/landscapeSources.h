// Integer sources for growing landscapes in tests, each counting the integers
// it hands out in integersTaken, and a grown landscape's heights as one list
// (in grid order) for exact comparison.
#ifndef TESTS_LANDSCAPESOURCES_H
#define TESTS_LANDSCAPESOURCES_H

#include "heightField.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

inline int integersTaken = 0;

inline int alwaysMax()
{
    ++integersTaken;
    return 32767;
}

// A different integer on every call, spread over 0..32767; unsigned, so the
// product wraps instead of overflowing over the two million calls of depth 10.
inline int counting() { return int((unsigned(integersTaken++) * 7919u) % 32768u); }

// The C library's generator, seeded by the caller with std::srand.
inline int seededRand()
{
    ++integersTaken;
    return std::rand() & 0x7FFF;
}

// The midpoint landscape that std::srand(seed) grows at the depth, decay 0.5
// and displacement 100, worn by that many erosion passes.
inline heightField erodedLandscape(int depth, unsigned seed, int passes = 0)
{
    heightField land;
    land.setDepth(depth);
    land.decay = 0.5f;
    land.displacement = 100.0f;
    land.erosionPasses = passes;
    land.nextRandom = seededRand;
    std::srand(seed);
    land.generate();
    return land;
}

inline std::vector<float> heightsOf(const heightField& land)
{
    std::vector<float> h;
    for (std::size_t k = 0; k < land.vertices.size(); k++)
        h.push_back(land.vertices.data()[k].y);
    return h;
}

#endif
