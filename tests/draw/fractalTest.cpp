// cFractal without a window: generation by midpoint displacement from a
// chosen integer source, the per-triangle normals and the sea-level clamp.
// Loading the Bezier patch with no GL context current is ignored by GL.
#include "fractal4.h"
#include "expectVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

// The grid has 2^4 + 1 = 17 points a side, so halving the full width four times ends on
// neighbouring points. `last` is both the highest point index and the number of cells a side.
const int side = 17;   // points per side at the default depth
const int last = side - 1;

// Shared by the three sources below. It is also the state of `counting`, so setting it to 0
// restarts that sequence (0, 7919, 15838, ...) as well as the tally.
int integersTaken = 0;

int alwaysMax()
{
    ++integersTaken;
    return 32767;
}

int alwaysZero()
{
    ++integersTaken;
    return 0;
}

// A different integer on every call, spread over 0..32767.
int counting() { return (integersTaken++ * 7919) % 32768; }

struct source {
    const char* name;
    cFractal::randomSource next;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is listed by name instead
// of as raw bytes.
void PrintTo(const source& s, std::ostream* os) { *os << s.name; }

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ
// within a suite.
std::string sourceName(const testing::TestParamInfo<source>& info) { return info.param.name; }

// Compares with == and no tolerance: 0 and -0 count as equal, while a NaN makes the result false
// even against itself.
bool sameComponents(const vertexVector* a, const vertexVector* b, int count)
{
    return std::equal(a, a + count, b, [](const vertexVector& p, const vertexVector& q) {
        return p.x == q.x && p.y == q.y && p.z == q.z && p.w == q.w;
    });
}

// Walks the arrays as flat runs, which needs rows of exactly `side` elements: 289 points, then 578
// normals, two for each grid point. The normals at index 16 are compared too, although no cell
// owns them.
bool sameLandscape(const cFractal& a, const cFractal& b)
{
    const int n = side * side;
    return sameComponents(&a.vertices[0][0], &b.vertices[0][0], n) &&
           sameComponents(&a.normals[0][0][0], &b.normals[0][0][0], 2 * n);
}

class cFractalTest : public testing::Test {
protected:
    void SetUp() override { integersTaken = 0; }

    // Starts `t` the application's way, its integers coming from `next`; returns the console text.
    static std::string start(cFractal& t, cFractal::randomSource next, unsigned seed = 1)
    {
        // The source has to be in place before initFractal, which already generates a landscape
        // from it. The tally is not reset here, unlike in regenerate.
        t.nextRandom = next;
        testing::internal::CaptureStdout();
        t.initFractal(seed);
        return testing::internal::GetCapturedStdout();
    }

    // A new landscape from `next`, counting the integers it takes; returns the console text.
    static std::string regenerate(cFractal& t, cFractal::randomSource next)
    {
        t.nextRandom = next;
        // Besides starting the tally afresh, this makes `counting` replay from its first integer,
        // so two regenerations from it see the same sequence.
        integersTaken = 0;
        testing::internal::CaptureStdout();
        t.generateTerrain();
        return testing::internal::GetCapturedStdout();
    }

    // The first index runs along x and the second along z.
    float h(int i, int j) const { return terrain.vertices[i][j].y; }

    cFractal terrain;
};

// Every integer 32767 gives every offset +R/2; every integer 0 gives -R/2 and negates all heights.
struct extremeSource {
    source integers;
    float sign;
};

void PrintTo(const extremeSource& e, std::ostream* os) { *os << e.integers.name; }

class cFractalExtremes : public cFractalTest, public testing::WithParamInterface<extremeSource> {};

// The heights can be checked by hand. The square around (4, 4) has corners 0, 15.625, 15.625 and
// 25, whose mean is 14.0625; the expected 26.5625 is that mean plus 12.5. With the other source
// the same sums hold with the sign turned.
TEST_P(cFractalExtremes, heightsOfTheWorkedExample)
{
    start(terrain, GetParam().integers.next);
    const float sign = GetParam().sign;
    const struct {
        int i, j;
        float height;
    } points[] = {
        {8, 8, 25},          {8, 16, 15.625f},    {8, 0, 15.625f},     {0, 8, 15.625f},
        {16, 8, 15.625f},    {4, 4, 26.5625f},    {12, 4, 26.5625f},   {4, 12, 26.5625f},
        {12, 12, 26.5625f},  {4, 8, 25.29296875f},
    };
    for (const auto& p : points)
        EXPECT_FLOAT_EQ(h(p.i, p.j), sign * p.height) << "at (" << p.i << ", " << p.j << ")";
}

// Multiplying by the sign turns the deepest point of the alwaysZero landscape into a maximum, so
// one search serves both cases. The comparison is strict, so among equal heights the first in scan
// order would be kept.
TEST_P(cFractalExtremes, highestPointIsAtTenTen)
{
    start(terrain, GetParam().integers.next);
    const float sign = GetParam().sign;
    int bestI = 0, bestJ = 0;
    for (int i = 0; i < side; i++)
        for (int j = 0; j < side; j++)
            if (sign * h(i, j) > sign * h(bestI, bestJ)) {
                bestI = i;
                bestJ = j;
            }
    EXPECT_EQ(bestI, 10);
    EXPECT_EQ(bestJ, 10);
    EXPECT_NEAR(h(10, 10), sign * 31.79f, 0.005f);
}

INSTANTIATE_TEST_SUITE_P(cFractal, cFractalExtremes,
                         testing::Values(extremeSource{{"alwaysMax", alwaysMax}, 1},
                                         extremeSource{{"alwaysZero", alwaysZero}, -1}),
                         [](const testing::TestParamInfo<extremeSource>& info) {
                             // sourceName cannot be reused here, because the parameter type is
                             // extremeSource and not source.
                             return std::string(info.param.integers.name);
                         });

class cFractalAnySource : public cFractalTest, public testing::WithParamInterface<source> {};

TEST_P(cFractalAnySource, gridLiesOnItsLatticeWithZeroCorners)
{
    // Generating once with alwaysMax first leaves non-zero heights behind, so the checks below
    // also cover a grid that has been used before.
    start(terrain, alwaysMax);
    regenerate(terrain, GetParam().next);
    for (int i = 0; i < side; i++)
        for (int j = 0; j < side; j++) {
            const vertexVector& v = terrain.vertices[i][j];
            // Exact comparison is sound: the step 100 / 16 = 6.25 and its multiples up to 100 have
            // exact float values. Index 0 gives -50, 8 gives 0 and 16 gives 50.
            EXPECT_EQ(v.x, i * 6.25f - 50) << "at (" << i << ", " << j << ")";
            EXPECT_EQ(v.z, j * 6.25f - 50) << "at (" << i << ", " << j << ")";
            EXPECT_EQ(v.w, 0.0f) << "at (" << i << ", " << j << ")";
        }
    EXPECT_EQ(terrain.vertices[0][0].x, -50.0f);
    EXPECT_EQ(terrain.vertices[16][16].z, 50.0f);
    EXPECT_EQ(h(0, 0), 0.0f);
    EXPECT_EQ(h(0, 16), 0.0f);
    EXPECT_EQ(h(16, 0), 0.0f);
    EXPECT_EQ(h(16, 16), 0.0f);
}

// Four halvings visit 1 + 4 + 16 + 64 = 85 squares, and 425 is five integers for each. That is
// more than the 289 - 4 = 285 points other than the corners, so the count cannot be read off the
// grid size.
TEST_P(cFractalAnySource, generationTakes425Integers)
{
    start(terrain, alwaysMax);
    regenerate(terrain, GetParam().next);
    EXPECT_EQ(integersTaken, 425);
}

TEST_P(cFractalAnySource, deformOfPowerZeroChangesNothing)
{
    start(terrain, alwaysMax);
    regenerate(terrain, GetParam().next);
    cFractal before = terrain;
    // Clears the tally left by the generation, so that the check after deform counts that call
    // alone.
    integersTaken = 0;
    terrain.deform(0, 4, 8, 100, 0.5f);
    EXPECT_EQ(integersTaken, 0);
    EXPECT_TRUE(sameLandscape(terrain, before));
}

// `fresh` has to be started first, while the tally is still 0 from SetUp; regenerate sets it to 0
// again, so `counting` gives both landscapes the same integers. The landscape in between comes
// from a different source, or leftovers from it could go unnoticed.
TEST_P(cFractalAnySource, secondGenerationForgetsTheFirst)
{
    cFractal fresh;
    start(fresh, GetParam().next);
    start(terrain, counting == GetParam().next ? alwaysMax : counting);
    regenerate(terrain, GetParam().next);
    EXPECT_TRUE(sameLandscape(terrain, fresh));
}

INSTANTIATE_TEST_SUITE_P(cFractal, cFractalAnySource,
                         testing::Values(source{"alwaysMax", alwaysMax},
                                         source{"alwaysZero", alwaysZero},
                                         source{"counting", counting}),
                         sourceName);

// The three share one process-wide generator, so the first two can match only because initFractal
// seeds it anew on each start.
TEST_F(cFractalTest, sameSeedGivesSameLandscape)
{
    cFractal again, otherSeed;
    start(terrain, cFractal::processRandom, 42);
    start(again, cFractal::processRandom, 42);
    start(otherSeed, cFractal::processRandom, 43);
    EXPECT_TRUE(sameLandscape(terrain, again));
    EXPECT_FALSE(sameLandscape(terrain, otherSeed));
}

TEST_F(cFractalTest, defaultSourceFollowsTheProcessGeneratorIn15Bits)
{
    // Checked on a landscape that start has not touched, since start would replace the source.
    EXPECT_EQ(terrain.nextRandom, cFractal::randomSource(cFractal::processRandom));
    int first[1000];
    std::srand(7);
    for (int& r : first) {
        r = cFractal::processRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
    // Seeding again must replay the same thousand values, which would fail if processRandom kept
    // state of its own between calls.
    std::srand(7);
    for (int r : first)
        ASSERT_EQ(cFractal::processRandom(), r);
}

// The bound sits just above the 31.79 peak that the constant sources reach at (10, 10).
TEST_F(cFractalTest, randomHeightsStayWithinTheExtremes)
{
    for (unsigned seed = 1; seed <= 20; seed++) {
        start(terrain, cFractal::processRandom, seed);
        for (int i = 0; i < side; i++)
            for (int j = 0; j < side; j++)
                ASSERT_LE(std::fabs(h(i, j)), 31.8f) << "seed " << seed;
    }
}

// The landscape prints nothing: the application says what it did.
TEST_F(cFractalTest, initFractalSetsTheDefaultsAndBothFlagsFalseSilently)
{
    EXPECT_EQ(start(terrain, counting), "");
    EXPECT_EQ(terrain.depth(), 4);
    EXPECT_EQ(terrain.decay, 0.5f);
    EXPECT_EQ(terrain.displacement, 100.0f);
    EXPECT_FALSE(terrain.wireframe);
    EXPECT_FALSE(terrain.bezierMode);
}

TEST_F(cFractalTest, generateTerrainKeepsTheFlagsSilently)
{
    start(terrain, counting);
    // The flags are set after start, because initFractal puts both back to false.
    terrain.wireframe = true;
    terrain.bezierMode = true;
    EXPECT_EQ(regenerate(terrain, counting), "");
    EXPECT_TRUE(terrain.wireframe);
    EXPECT_TRUE(terrain.bezierMode);
}

// The keys leave both flags set at once: the Bezier surface wins over the
// outlines, and the triangles are drawn when neither is set.
TEST_F(cFractalTest, modeIsTheBezierSurfaceFirstThenOutlinesThenTriangles)
{
    const struct {
        bool bezier, wire;
        pieceKind drawn;
    } cases[] = {
        {false, false, pieceKind::flat},
        {false, true, pieceKind::outline},
        {true, false, pieceKind::smooth},
        {true, true, pieceKind::smooth},
    };
    for (const auto& c : cases) {
        terrain.bezierMode = c.bezier;
        terrain.wireframe = c.wire;
        EXPECT_EQ(terrain.mode(), c.drawn) << "bezierMode " << c.bezier << ", wireframe " << c.wire;
    }
}

// Normals and the sea-level clamp, on heights set directly over a generated grid.
class cFractalNormals : public cFractalTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first so that `counting` begins at 0 and each test gets the same
        // uneven grid.
        cFractalTest::SetUp();
        start(terrain, counting);
    }

    // Changes y alone; x and z keep the lattice spacing that makeNormals needs to get
    // non-degenerate triangles.
    void flatten()
    {
        for (int i = 0; i < side; i++)
            for (int j = 0; j < side; j++)
                terrain.vertices[i][j].y = 0;
    }

    template <class Check>
    void forEachWrittenNormal(Check check)
    {
        // Normals belong to cells, not points: 16 x 16 cells with two triangles each make 512.
        // Index 16 has no cell beyond it.
        for (int i = 0; i < last; i++)
            for (int j = 0; j < last; j++)
                for (int t = 0; t < 2; t++) {
                    SCOPED_TRACE(testing::Message() << "normal [" << i << "][" << j << "][" << t << "]");
                    check(terrain.normals[i][j][t]);
                }
    }

    void expectUnwrittenNormalsZero()
    {
        // Covers the last row and the last column in one loop; they must still hold zeros after
        // makeNormals.
        for (int n = 0; n < side; n++)
            for (int t = 0; t < 2; t++) {
                SCOPED_TRACE(testing::Message() << "index " << n << ", triangle " << t);
                expectVector(terrain.normals[16][n][t], {0, 0, 0, 0}, 0);
                expectVector(terrain.normals[n][16][t], {0, 0, 0, 0}, 0);
            }
    }
};

TEST_F(cFractalNormals, flatGridPointsStraightUp)
{
    flatten();
    terrain.makeNormals();
    forEachWrittenNormal([](const vertexVector& n) { expectVector(n, {0, 1, 0, 0}, 0); });
    expectUnwrittenNormalsZero();
}

// A rise of s over a run of s is a slope of 1 along x. The edges (0, 0, s) and (s, s, 0) have the
// cross product (-s², s², 0), which normalises to (-r, r, 0) with r = 1/√2. Cell 15 is the last
// one that still has a neighbour at index 16.
TEST_F(cFractalNormals, raisedNeighbourAlongXTiltsFirstNormal)
{
    const float s = terrain.spacing;
    const float r = float(1 / std::sqrt(2.0));
    const int cells[][2] = {{0, 0}, {7, 9}, {15, 15}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(testing::Message() << "cell (" << cell[0] << ", " << cell[1] << ")");
        // Removes the bump of the previous cell.
        flatten();
        terrain.vertices[cell[0] + 1][cell[1]].y = s;
        terrain.makeNormals();
        expectVector(terrain.normals[cell[0]][cell[1]][0], {-r, r, 0, 0}, 1e-4f);
    }
}

TEST_F(cFractalNormals, generatedNormalsAreUnitAndPointUp)
{
    for (unsigned seed = 1; seed <= 5; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        start(terrain, cFractal::processRandom, seed);
        // The seeded heights are uneven, yet y must stay positive: a surface with one height per
        // grid point never overhangs.
        forEachWrittenNormal([](const vertexVector& n) {
            EXPECT_NEAR(n.magnitude(), 1.0f, 1e-6f);
            EXPECT_GT(n.y, 0.0f);
            EXPECT_EQ(n.w, 0.0f);
        });
        expectUnwrittenNormalsZero();
    }
}

TEST_F(cFractalNormals, makeSeaRaisesOnlyNegativeHeights)
{
    // One height below, one exactly at and one above sea level; the rest keep their generated
    // values. The copy is taken after these writes so that it holds them too.
    terrain.vertices[3][5].y = -3;
    terrain.vertices[6][7].y = 0;
    terrain.vertices[9][2].y = 2.5f;
    cFractal before = terrain;

    terrain.makeSea();

    EXPECT_EQ(h(3, 5), 0.0f);
    EXPECT_EQ(h(6, 7), 0.0f);
    EXPECT_EQ(h(9, 2), 2.5f);
    for (int i = 0; i < side; i++)
        for (int j = 0; j < side; j++) {
            const vertexVector& old = before.vertices[i][j];
            const float expectedHeight = old.y < 0 ? 0.0f : old.y;
            expectVector(terrain.vertices[i][j], {old.x, expectedHeight, old.z, old.w}, 0);
        }
    // makeSea leaves the normals as they were, so a caller who wants them to fit the flattened sea
    // has to call makeNormals afterwards.
    const int n = side * side * 2;
    EXPECT_TRUE(sameComponents(&terrain.normals[0][0][0], &before.normals[0][0][0], n));
}

}
