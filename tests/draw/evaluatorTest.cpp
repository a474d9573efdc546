// Our Bezier evaluation against GL's own evaluator, read back through feedback
// mode: positions as the eye-space points of glEvalCoord2f, normals (as
// GL_AUTO_NORMAL makes them) through a vertex program that passes them on.
#include "directDrawing.h"
#include "feedback.h"
#include "fractal4.h"
#include "glContext.h"
#include "grownLandscape.h"

#include <cmath>
#include <vector>

namespace {

unsigned lcgState = 1;
int lcgRandom()
{
    lcgState = lcgState * 1103515245u + 12345u;
    return int((lcgState >> 16) & 0x7FFF);
}

struct uv {
    float u, v;
};

// What GL's evaluator gives at each (u, v) of the map currently loaded.
std::vector<feedbackVertex> evaluateWithGL(const std::vector<uv>& at)
{
    std::vector<feedbackPrimitive> prims;
    glEnable(GL_AUTO_NORMAL);
    withNormalProbe([&] {
        prims = captureFeedback([&] {
            glBegin(GL_POINTS);
            for (const uv& p : at)
                glEvalCoord2f(p.u, p.v);
            glEnd();
        });
    });
    glDisable(GL_AUTO_NORMAL);
    std::vector<feedbackVertex> points;
    for (const auto& prim : prims)
        points.push_back(prim.vertices.at(0));
    return points;
}

// Positions agree to a few float steps of the landscape's size (100 units);
// unit normals to a few steps of 1. Both are float computations of the same sums.
const double positionTolerance = 1e-4, normalTolerance = 1e-5;

::testing::AssertionResult agrees(const feedbackVertex& gl, const patchSample& ours)
{
    const double dp[3] = {gl.x - ours.position[0], gl.y - ours.position[1], gl.z - ours.position[2]};
    const double dn[3] = {gl.s - ours.normal[0], gl.t - ours.normal[1], gl.p - ours.normal[2]};
    for (int k = 0; k < 3; k++)
        if (std::fabs(dp[k]) > positionTolerance || std::fabs(dn[k]) > normalTolerance)
            return ::testing::AssertionFailure()
                   << "GL (" << gl.x << ", " << gl.y << ", " << gl.z << ") normal (" << gl.s << ", "
                   << gl.t << ", " << gl.p << "); ours (" << ours.position[0] << ", "
                   << ours.position[1] << ", " << ours.position[2] << ") normal (" << ours.normal[0]
                   << ", " << ours.normal[1] << ", " << ours.normal[2] << ")";
    return ::testing::AssertionSuccess();
}

// Corners, every edge at several points, the 31 x 31 mesh's own lattice
// values and scattered interior points.
std::vector<uv> manyParameters()
{
    std::vector<uv> at;
    const float edge[] = {0.0f, 1.0f / 30, 0.25f, 0.5f, 0.7f, 29.0f / 30, 1.0f};
    for (float t : edge) {
        at.push_back({t, 0});
        at.push_back({t, 1});
        at.push_back({0, t});
        at.push_back({1, t});
    }
    for (int k = 0; k < 60; k++)
        at.push_back({float((k * 37) % 101) / 100.0f, float((k * 53) % 97) / 96.0f});
    return at;
}

class evaluatorAgreement : public glTest {
protected:
    void SetUp() override
    {
        glTest::SetUp();
        ASSERT_NE(normalProbeProgram(), 0u) << "no GLSL vertex program to observe normals with";
        glEnable(GL_MAP2_VERTEX_3);
    }
    void grow(int depth)
    {
        lcgState = 77;
        terrain.nextRandom = lcgRandom;
        terrain.initFractal(grownRecipe(1u, depth));
    }
    cFractal terrain;
};

TEST_F(evaluatorAgreement, singlePatchAtDepth4MatchesGLEverywhere)
{
    grow(4);
    directDrawing::loadPatch(terrain.land());
    const std::vector<uv> at = manyParameters();
    const std::vector<feedbackVertex> gl = evaluateWithGL(at);
    ASSERT_EQ(gl.size(), at.size());
    const bezierPatch patch(terrain.vertices[0], 17, 1, 17);
    for (size_t k = 0; k < at.size(); k++)
        EXPECT_TRUE(agrees(gl[k], patch.at(at[k].u, at[k].v)))
            << "(u, v) = (" << at[k].u << ", " << at[k].v << ")";
}

// The prepared lattice is what the Bezier mode draws: sample (a, b) is GL's
// glEvalMesh2 point at u = b / 30, v = a / 30.
TEST_F(evaluatorAgreement, preparedLatticeAtDepth4IsGLsMeshPoints)
{
    grow(4);
    directDrawing::loadPatch(terrain.land());
    ASSERT_EQ(terrain.drawing.mesh.surface.side, 31);
    std::vector<uv> at;
    for (int a = 0; a <= 30; a++)
        for (int b = 0; b <= 30; b++)
            at.push_back({float(b) / 30, float(a) / 30});
    const std::vector<feedbackVertex> gl = evaluateWithGL(at);
    ASSERT_EQ(gl.size(), at.size());
    for (size_t k = 0; k < at.size(); k++)
        ASSERT_TRUE(agrees(gl[k], terrain.drawing.mesh.surface.lattice[k])) << "sample " << k / 31 << ", " << k % 31;
}

// At depth 5 each 16 x 16-cell tile is its own order-17 patch. Every tile is
// checked at its corners, edges and inside, and the prepared lattice at every
// sample: where two tiles share an edge, the lattice holds the later tile's.
TEST_F(evaluatorAgreement, tilesAtDepth5MatchGLIncludingCornersAndEdges)
{
    grow(5);
    const int tiles = 2, side = terrain.points();
    ASSERT_EQ(terrain.drawing.mesh.surface.side, side);
    const std::vector<uv> scattered = manyParameters();
    for (int ti = 0; ti < tiles; ti++)
        for (int tj = 0; tj < tiles; tj++) {
            SCOPED_TRACE(::testing::Message() << "tile " << ti << ", " << tj);
            const int i0 = ti * 16, j0 = tj * 16;
            directDrawing::loadTile(terrain.land(), i0, j0);
            const bezierPatch tile(terrain.vertices[i0] + j0, 17, 1, side);
            const std::vector<feedbackVertex> gl = evaluateWithGL(scattered);
            ASSERT_EQ(gl.size(), scattered.size());
            for (size_t k = 0; k < scattered.size(); k++)
                EXPECT_TRUE(agrees(gl[k], tile.at(scattered[k].u, scattered[k].v)))
                    << "(u, v) = (" << scattered[k].u << ", " << scattered[k].v << ")";

            std::vector<uv> at;
            std::vector<const patchSample*> prepared;
            for (int a = 0; a <= 16; a++)
                for (int b = 0; b <= 16; b++) {
                    if ((a == 16 && ti + 1 < tiles) || (b == 16 && tj + 1 < tiles))
                        continue;   // the next tile's sample
                    at.push_back({float(b) / 16, float(a) / 16});
                    prepared.push_back(
                        &terrain.drawing.mesh.surface.lattice[size_t((i0 + a) * side + j0 + b)]);
                }
            const std::vector<feedbackVertex> meshPoints = evaluateWithGL(at);
            ASSERT_EQ(meshPoints.size(), at.size());
            for (size_t k = 0; k < at.size(); k++)
                ASSERT_TRUE(agrees(meshPoints[k], *prepared[k]))
                    << "(u, v) = (" << at[k].u << ", " << at[k].v << ")";
        }
}

}
