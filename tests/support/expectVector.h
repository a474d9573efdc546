// Compares all four components of a vertexVector, w included.
#ifndef TESTS_EXPECTVECTOR_H
#define TESTS_EXPECTVECTOR_H

#include <gtest/gtest.h>

#include "vertexVector.h"

inline void expectVector(vertexVector actual, vertexVector expected, float tolerance = 0)
{
    for (int k = 0; k < 4; k++)
        EXPECT_NEAR(actual[k], expected[k], tolerance) << "component " << k;
}

#endif
