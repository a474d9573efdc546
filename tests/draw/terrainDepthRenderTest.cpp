// Landscapes of other sizes than 17 x 17 drawn through a real GL context:
// how much each drawing mode sends at depths 1 and 5 (feedback mode), the
// single patch's order up to depth 4, and tiled Bezier patches meeting
// without cracks from depth 5 on.
#include "feedback.h"
#include "fractal4.h"
#include "glContext.h"
#include "grownLandscape.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

unsigned lcgState = 1;
int lcgRandom()
{
    lcgState = lcgState * 1103515245u + 12345u;
    return int((lcgState >> 16) & 0x7FFF);
}

// Area of a polygon's shadow on the ground (the x-z plane).
double groundArea(const feedbackPrimitive& p)
{
    double twice = 0;
    for (size_t k = 0; k < p.vertices.size(); k++) {
        const feedbackVertex& a = p.vertices[k];
        const feedbackVertex& b = p.vertices[(k + 1) % p.vertices.size()];
        twice += double(a.x) * b.z - double(b.x) * a.z;
    }
    return std::fabs(twice) / 2;
}

struct drawn {
    int triangles = 0;       // polygons counted as the triangles they span
    int segments = 0;        // line segments
    double groundArea = 0;
};

class terrainDepthGL : public glTest {
protected:
    cFractal terrain;

    void SetUp() override
    {
        glTest::SetUp();
        glEnable(GL_MAP2_VERTEX_3);
    }

    void grow(int depth)
    {
        lcgState = 2024;
        terrain.nextRandom = lcgRandom;
        terrain.initFractal(grownRecipe(1u, depth));
    }

    // What render() sends after the sea quad, which is always first.
    std::vector<feedbackPrimitive> landAfterSea()
    {
        std::vector<feedbackPrimitive> prims = captureFeedback([&] { terrain.render(); });
        size_t seaEnd = 0;
        int seaTriangles = 0;
        while (seaEnd < prims.size() && seaTriangles < 2)
            seaTriangles += int(prims[seaEnd++].vertices.size()) - 2;
        EXPECT_EQ(seaTriangles, 2);
        return std::vector<feedbackPrimitive>(prims.begin() + long(seaEnd), prims.end());
    }

    drawn count()
    {
        drawn d;
        for (const feedbackPrimitive& p : landAfterSea()) {
            if (p.token == GL_POLYGON_TOKEN) {
                d.triangles += int(p.vertices.size()) - 2;
                d.groundArea += groundArea(p);
            } else if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN) {
                d.segments++;
            }
        }
        return d;
    }
};

struct modeCase {
    const char* name;
    bool bezier, wire;
    int depth;
    int triangles, segments;
};

class terrainDepthModes : public terrainDepthGL, public testing::WithParamInterface<modeCase> {};

// Triangles: two per cell. Outlines: two closed strips of three segments per
// cell. Bezier: one patch of 30 x 30 quads up to depth 4; from depth 5 one
// 16 x 16-quad mesh per 16 x 16-cell tile. Every filled mode covers the
// whole 100 x 100 square exactly once.
TEST_P(terrainDepthModes, drawTheirGeometryOverTheWholeSquare)
{
    const modeCase& c = GetParam();
    grow(c.depth);
    terrain.bezierMode = c.bezier;
    terrain.wireframe = c.wire;
    drawn d = count();
    EXPECT_EQ(d.triangles, c.triangles);
    EXPECT_EQ(d.segments, c.segments);
    if (c.triangles > 0) {
        EXPECT_NEAR(d.groundArea, 100.0 * 100.0, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    terrain, terrainDepthModes,
    testing::Values(modeCase{"trianglesDepth1", false, false, 1, 2 * 2 * 2, 0},
                    modeCase{"outlinesDepth1", false, true, 1, 0, 2 * 2 * 2 * 3},
                    modeCase{"bezierDepth1", true, false, 1, 2 * 30 * 30, 0},
                    modeCase{"trianglesDepth5", false, false, 5, 2 * 32 * 32, 0},
                    modeCase{"outlinesDepth5", false, true, 5, 0, 2 * 32 * 32 * 3},
                    modeCase{"bezierDepth5", true, false, 5, 4 * 2 * 16 * 16, 0}),
    [](const testing::TestParamInfo<modeCase>& info) { return std::string(info.param.name); });

// Up to depth 4 one patch runs through all the points: its order is the
// number of points per side.
TEST_F(terrainDepthGL, smallLandscapesAreOnePatchOfTheirOwnOrder)
{
    for (int depth = 1; depth <= 4; depth++) {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        grow(depth);
        GLint order[2] = {0, 0};
        glGetMapiv(GL_MAP2_VERTEX_3, GL_ORDER, order);
        EXPECT_EQ(order[0], terrain.points());
        EXPECT_EQ(order[1], terrain.points());
    }
}

// Neighbouring tiles share their edge control points, so the surface they
// evaluate meets along the edge: wherever two tiles' mesh points fall on the
// same ground position, their heights agree.
TEST_F(terrainDepthGL, tiledPatchesMeetWithoutCracks)
{
    grow(6);   // 4 x 4 tiles: edges between tiles in both directions
    terrain.bezierMode = true;
    std::map<std::pair<long, long>, std::vector<float>> heightsAt;
    for (const feedbackPrimitive& p : landAfterSea())
        for (const feedbackVertex& v : p.vertices)
            heightsAt[{std::lround(v.x * 1000), std::lround(v.z * 1000)}].push_back(v.y);

    int edgePoints = 0;
    for (const auto& [ground, heights] : heightsAt) {
        const bool onTileEdge = ground.first % 25000 == 0 || ground.second % 25000 == 0;
        edgePoints += onTileEdge;
        for (float h : heights)
            ASSERT_NEAR(h, heights.front(), 1e-3)
                << "at x " << ground.first / 1000.0 << ", z " << ground.second / 1000.0;
    }
    EXPECT_GT(edgePoints, 5 * 64);   // the tile edges were sampled
    EXPECT_EQ(heightsAt.size(), 65u * 65u) << "one mesh point per grid point";
}

}
