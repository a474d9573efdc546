// The depth-buffer comparison (depthCompare.h) as test checks.
#ifndef TESTS_DEPTHPICTURE_H
#define TESTS_DEPTHPICTURE_H

#include <gtest/gtest.h>

#include "depthCompare.h"

// Each pixel of `lod` is found in `full` near it and, for surfaces, the
// other way round (see outOfBound); both pictures were read without a GL error.
inline void expectWithinBound(const depthPicture& lod, const depthPicture& full, float bound, bool surface)
{
    EXPECT_EQ(lod.error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(full.error, GLenum(GL_NO_ERROR));
    const int radius = boundRadius(bound);
    EXPECT_EQ(nearerThanAround(lod, full, radius, radius), 0);
    if (surface) {
        EXPECT_EQ(nearerThanAround(full, lod, radius, radius), 0);
    }
}

#endif
