// vertexVector: construction, arithmetic on x, y, z with w carried along,
// the triangle normal's orientation, the turned move and the float layout.
#include "vertexVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <type_traits>

namespace {

// Rounded to float, so its cosine is a tiny nonzero number; the quarter-turn cases below therefore
// need a tolerance.
const float halfPi = float(M_PI / 2);

// One case: what is done, starting from which vector, and the vector it must give.
struct vectorCase {
    std::string name;
    vertexVector start;
    // Gets the start vector by reference and may change it in place. Only the returned vector is
    // compared, so a case for a void method such as set() ends with return v.
    std::function<vertexVector(vertexVector&)> operation;
    vertexVector expected;
    // At 0, EXPECT_NEAR passes only when the difference is exactly zero.
    float tolerance;   // 0: exact
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// vectorCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const vectorCase& c, std::ostream* os) { *os << c.name; }

// Start values and operands are chosen so that a wrong w shows: addKeepsW starts with w 9 and adds
// w 5, so summing w would give 14. magnitudeIgnoresW returns the length in x, sqrt(9 + 16) = 5,
// which a w of 100 would spoil. For normal(), the corners (0,0,0), (1,0,0), (0,1,0) must give z
// -1, the reverse of the cross product of the edges from the first corner. A quarter turn takes +z
// to +x and +x to -z.
const vectorCase vectorCases[] = {
    {"defaultIsZero", {9, 9, 9, 9}, [](vertexVector&) { return vertexVector(); }, {0, 0, 0, 0}, 0},
    {"constructorSetsAllFour", {}, [](vertexVector&) { return vertexVector(1, 2, 3, 4); },
     {1, 2, 3, 4}, 0},
    {"copyCopiesAllFour", {1, 2, 3, 4}, [](vertexVector& v) { return vertexVector(v); },
     {1, 2, 3, 4}, 0},
    {"setThreeZeroesW", {4, 5, 6, 7},
     [](vertexVector& v) { v.set(1, 2, 3); return v; }, {1, 2, 3, 0}, 0},
    {"setFourSetsW", {4, 5, 6, 7},
     [](vertexVector& v) { v.set(1, 2, 3, 8); return v; }, {1, 2, 3, 8}, 0},
    {"addKeepsW", {1, 2, 3, 9},
     [](vertexVector& v) { return v += vertexVector(1, 1, 1, 5); }, {2, 3, 4, 9}, 0},
    {"subtractKeepsW", {1, 2, 3, 9},
     [](vertexVector& v) { return v -= vertexVector(1, 1, 1, 5); }, {0, 1, 2, 9}, 0},
    {"scaleKeepsW", {2, 4, 6, 8}, [](vertexVector& v) { return v *= 0.5f; }, {1, 2, 3, 8}, 0},
    {"divideKeepsW", {2, 4, 6, 8}, [](vertexVector& v) { return v /= 2.0f; }, {1, 2, 3, 8}, 0},
    {"magnitudeIgnoresW", {3, 4, 0, 100},
     [](vertexVector& v) { return vertexVector(v.magnitude()); }, {5, 0, 0, 0}, 0},
    {"normaliseKeepsW", {0, 0, 5, 7}, [](vertexVector& v) { v.normalise(); return v; },
     {0, 0, 1, 7}, 0},
    {"indexReadsXYZW", {1, 2, 3, 4},
     [](vertexVector& v) { return vertexVector(v[3], v[2], v[1], v[0]); }, {4, 3, 2, 1}, 0},
    {"indexWritesXYZW", {1, 2, 3, 4},
     [](vertexVector& v) { v[0] = 5; v[1] = 6; v[2] = 7; v[3] = 8; return v; },
     {5, 6, 7, 8}, 0},
    {"crossXYIsZKeepsW", {9, 9, 9, 6},
     [](vertexVector& v) { v.cross({1, 0, 0, 3}, {0, 1, 0, 4}); return v; }, {0, 0, 1, 6}, 0},
    {"normalRunsClockwiseKeepsW", {9, 9, 9, 7},
     [](vertexVector& v) { v.normal({0, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}); return v; },
     {0, 0, -1, 7}, 0},
    {"moveForwardQuarterTurn", {0, 0, 0, 0},
     [](vertexVector& v) { v.moveDirection({0, 0, 1, 0}, halfPi); return v; },
     {1, 0, 0, 0}, 1e-6f},
    {"moveLeftQuarterTurn", {0, 0, 0, 0},
     [](vertexVector& v) { v.moveDirection({1, 0, 0, 0}, halfPi); return v; },
     {0, 0, -1, 0}, 1e-6f},
    {"moveIgnoresDirectionYAndW", {1, 2, 3, 4},
     [](vertexVector& v) { v.moveDirection({0, 7, 0, 9}, 0.3f); return v; }, {1, 2, 3, 4}, 0},
    {"moveForwardWithYKeepsYAndW", {0, 2, 0, 4},
     [](vertexVector& v) { v.moveDirection({0, 5, 1, 6}, halfPi); return v; },
     {1, 2, 0, 4}, 1e-6f},
};

class vertexVectorCase : public testing::TestWithParam<vectorCase> {};

TEST_P(vertexVectorCase, givesExpectedComponents)
{
    const vectorCase& c = GetParam();
    // A copy, because the table is const and many operations write to their argument.
    vertexVector v = c.start;
    vertexVector result = c.operation(v);
    vertexVector expected = c.expected;
    for (int k = 0; k < 4; k++)
        EXPECT_NEAR(result[k], expected[k], c.tolerance) << "component " << k;
}

INSTANTIATE_TEST_SUITE_P(vertexVector, vertexVectorCase, testing::ValuesIn(vectorCases),
                         [](const testing::TestParamInfo<vectorCase>& info) {
                             // Becomes part of the test's name, so each must be unique and use
                             // only letters, digits and underscores.
                             return info.param.name;
                         });

TEST(vertexVector, arrayElementsDefaultToZero)
{
    // Built over garbage, so a zero can only come from the constructor.
    const int count = 5;
    alignas(vertexVector) unsigned char storage[count * sizeof(vertexVector)];
    // Four 0x7F bytes read as a float are about 3.4e38, so a component the constructor skipped
    // cannot pass for zero.
    std::memset(storage, 0x7F, sizeof storage);
    vertexVector* vectors = new (storage) vertexVector[count];
    for (int n = 0; n < count; n++)
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(vectors[n][k], 0.0f) << "element " << n << ", component " << k;
}

TEST(vertexVector, compoundOperatorsReturnThisVector)
{
    vertexVector v(1, 2, 3, 4);
    vertexVector other(1, 1, 1, 1);
    // Comparing addresses rather than values shows that the result is v itself, so a chained
    // operation goes on changing v.
    EXPECT_EQ(&(v += other), &v);
    EXPECT_EQ(&(v -= other), &v);
    EXPECT_EQ(&(v *= 2.0f), &v);
    EXPECT_EQ(&(v /= 2.0f), &v);
}

TEST(vertexVector, getfvPointsAtFourContiguousFloatsInOrder)
{
    // An extra member or a virtual function would stop the build here, before any array of vectors
    // could be misread as packed floats.
    static_assert(sizeof(vertexVector) == 4 * sizeof(float), "four floats, nothing else");
    static_assert(std::is_standard_layout<vertexVector>::value, "plain layout for GL");
    vertexVector v(1, 2, 3, 4);
    float* p = v.getfv();
    EXPECT_EQ(p, &v.x);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(p + k, &v[k]);
        EXPECT_EQ(p[k], float(k + 1));
    }

    vertexVector pair[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Runs on from the first vector into the second: k = 4 must read 5, the x of pair[1], which
    // leaves no room for padding between elements.
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(pair[0].getfv()[k], float(k + 1)) << "arrays are floats four at a time";
}

}
