// The stitches between two tiles' border lines: one at each point of either
// line where the other passes at another height, none where they agree.
#include "tileStitch.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

typedef std::array<float, 3> stitchLine;

struct stitchCase {
    const char* name;
    tileStitch::borderLine a, b;
    std::vector<stitchLine> expected;   // a's points first, then b's
};

class stitches : public ::testing::TestWithParam<stitchCase> {};

TEST_P(stitches, joinEachPointToTheOtherLine)
{
    const stitchCase& c = GetParam();
    EXPECT_EQ(tileStitch::between(c.a, c.b).lines, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    lines, stitches,
    ::testing::Values(
        stitchCase{"theSameLine", {{-50, 0, 50}, {1, 2, 3}}, {{-50, 0, 50}, {1, 2, 3}}, {}},
        // A coarse line's chord passes above the fine line's middle point.
        stitchCase{"aChordOverAHollow", {{-50, 50}, {2, 4}}, {{-50, 0, 50}, {2, 1, 4}}, {{0, 1, 3}}},
        // The coarse line's point between the fine line's points.
        stitchCase{"pointsBetweenPoints",
                   {{-50, 0, 50}, {0, 8, 0}},
                   {{-50, -25, 25, 50}, {0, 2, 2, 0}},
                   {{0, 8, 2}, {-25, 2, 4}, {25, 2, 4}}}),
    [](const ::testing::TestParamInfo<stitchCase>& info) { return std::string(info.param.name); });

// A field's sides read through the points given, along z or x.
TEST(tileStitch, aSideIsReadThroughItsPoints)
{
    heightField field;
    std::vector<float> heights(9);
    for (int k = 0; k < 9; k++)
        heights[std::size_t(k)] = float(k);
    field.setHeights(1, heights);   // 3 x 3 points 50 apart, height i * 3 + j
    const tileStitch::borderLine high = tileStitch::lineOf(field, 1, {0, 2});
    EXPECT_EQ(high.along, (std::vector<float>{-50, 50}));
    EXPECT_EQ(high.height, (std::vector<float>{6, 8}));
    const tileStitch::borderLine low = tileStitch::lineOf(field, 2, {0, 1, 2});
    EXPECT_EQ(low.along, (std::vector<float>{-50, 0, 50}));
    EXPECT_EQ(low.height, (std::vector<float>{0, 3, 6}));
}

}
