// The terrain's evaluator patch and its three drawing modes, checked through a
// real GL context: map queries, evaluation and feedback-mode capture.
#include "feedback.h"
#include "fractal4.h"
#include "glContext.h"

#include <cmath>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

const int n = 17;   // points per side at the default depth
const int cells = n - 1;

struct bump {
    int i, j;
    float height;
};

// A flat grid through the generator itself (zero displacement), with the
// given heights raised afterwards and normals and patch rebuilt.
void makeTerrain(cFractal& terrain, const std::vector<bump>& bumps = {})
{
    terrain.spacing = 6.25f;
    terrain.decay = 0.5f;
    terrain.displacement = 0;
    terrain.wireframe = false;
    terrain.bezierMode = false;
    terrain.generateTerrain();
    for (const bump& b : bumps)
        terrain.vertices[b.i][b.j].y = b.height;
    terrain.makeNormals();
    terrain.prepareDrawing();   // the one hook after any change of heights
}

// Unsigned, so the multiplication wraps instead of overflowing an int.
unsigned lcgState = 1;
int lcgRandom()
{
    lcgState = lcgState * 1103515245u + 12345u;
    return int((lcgState >> 16) & 0x7FFF);
}

// A rough landscape from a known random sequence.
void makeRandomTerrain(cFractal& terrain)
{
    lcgState = 2024;
    terrain.nextRandom = lcgRandom;
    terrain.initFractal(1u);
}

::testing::AssertionResult near(const feedbackVertex& v, const vertexVector& p, double tol = 1e-3)
{
    if (std::fabs(v.x - p.x) <= tol && std::fabs(v.y - p.y) <= tol && std::fabs(v.z - p.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << v.x << ", " << v.y << ", " << v.z
                                         << "), want (" << p.x << ", " << p.y << ", " << p.z
                                         << ")";
}

::testing::AssertionResult hasColour(const feedbackVertex& v, float r, float g, float b)
{
    if (v.r == r && v.g == g && v.b == b && v.a == 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << v.r << ", " << v.g << ", " << v.b
                                         << ", " << v.a << "), want (" << r << ", " << g << ", "
                                         << b << ", 1)";
}

// Checks that the capture opens with the sea quad (one quad, whether GL
// reports it whole or as two triangles) and returns the index after it. Its
// colour is blue only while unlit: the sea is drawn under whatever lighting is on.
size_t expectSeaFirst(const std::vector<feedbackPrimitive>& prims, bool unlit = true)
{
    size_t k = 0;
    int triangles = 0;
    double area = 0;
    std::set<std::pair<float, float>> corners;
    while (k < prims.size() && prims[k].token == GL_POLYGON_TOKEN && triangles < 2) {
        triangles += triangleCount(prims[k]);
        area += polygonArea(prims[k]);
        for (const auto& v : prims[k].vertices) {
            EXPECT_NEAR(v.y, 0, 1e-4);
            EXPECT_EQ(std::fabs(v.x), 50);
            EXPECT_NEAR(std::fabs(v.z), 50, 1e-3);
            if (unlit) {
                EXPECT_TRUE(hasColour(v, 0, 0, 1));
            }
            corners.insert({v.x, std::round(v.z)});
        }
        k++;
    }
    EXPECT_EQ(triangles, 2) << "the capture does not open with one quad";
    EXPECT_NEAR(area, 100.0 * 100.0, 0.5);
    EXPECT_EQ(corners.size(), 4u);
    return k;
}

// Bernstein basis value b(k, 16) at t.
double bernstein(int k, double t)
{
    double binomial = 1;
    for (int m = 1; m <= k; m++)
        binomial = binomial * (cells - k + m) / m;
    return binomial * std::pow(t, k) * std::pow(1 - t, cells - k);
}

class terrainGL : public glTest {
protected:
    void SetUp() override
    {
        glTest::SetUp();
        glEnable(GL_MAP2_VERTEX_3);
    }
    cFractal terrain;
};

// ---- evaluator patch ----

TEST_F(terrainGL, patchHoldsTheGridAsA17By17MapOverTheUnitSquare)
{
    makeRandomTerrain(terrain);
    GLint order[2] = {0, 0};
    GLfloat domain[4] = {-1, -1, -1, -1};
    glGetMapiv(GL_MAP2_VERTEX_3, GL_ORDER, order);
    glGetMapfv(GL_MAP2_VERTEX_3, GL_DOMAIN, domain);
    EXPECT_EQ(order[0], 17);
    EXPECT_EQ(order[1], 17);
    EXPECT_EQ(domain[0], 0);
    EXPECT_EQ(domain[1], 1);
    EXPECT_EQ(domain[2], 0);
    EXPECT_EQ(domain[3], 1);

    // GL lists the control points with the u index slowest; u runs along j.
    std::vector<GLfloat> coeff(size_t(n * n * 3));
    glGetMapfv(GL_MAP2_VERTEX_3, GL_COEFF, coeff.data());
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < 3; k++)
                ASSERT_EQ(coeff[size_t((j * n + i) * 3 + k)], terrain.vertices[i][j][k])
                    << "control point u " << j << ", v " << i << ", component " << k;
}

TEST_F(terrainGL, patchCornersAreTheGridCorners)
{
    makeRandomTerrain(terrain);
    struct corner {
        float u, v;
        int i, j;
    };
    const corner corners[] = {{0, 0, 0, 0}, {1, 0, 0, 16}, {0, 1, 16, 0}, {1, 1, 16, 16}};
    auto prims = captureFeedback([&] {
        glBegin(GL_POINTS);
        for (const corner& c : corners)
            glEvalCoord2f(c.u, c.v);
        glEnd();
    });
    ASSERT_EQ(prims.size(), 4u);
    for (size_t k = 0; k < 4; k++) {
        const corner& c = corners[k];
        EXPECT_TRUE(near(prims[k].vertices[0], terrain.vertices[c.i][c.j]))
            << "(u, v) = (" << c.u << ", " << c.v << ")";
    }
}

// Inside the patch every control point counts: a transposed or shifted map
// shows here even where the corners agree.
TEST_F(terrainGL, patchEvaluatesAsTheBezierSurfaceOfTheGrid)
{
    const std::vector<std::pair<const char*, std::vector<bump>>> grids = {
        {"one raised point off the diagonal", {{3, 11, 40.0f}}},
        {"random", {}},
    };
    const float params[][2] = {{0.25f, 0.5f}, {0.5f, 0.25f}, {0.2f, 0.7f}, {0.9f, 0.35f}};
    for (const auto& grid : grids) {
        SCOPED_TRACE(grid.first);
        if (grid.second.empty())
            makeRandomTerrain(terrain);
        else
            makeTerrain(terrain, grid.second);
        auto prims = captureFeedback([&] {
            glBegin(GL_POINTS);
            for (const auto& p : params)
                glEvalCoord2f(p[0], p[1]);
            glEnd();
        });
        ASSERT_EQ(prims.size(), std::size(params));
        for (size_t k = 0; k < std::size(params); k++) {
            double u = params[k][0], v = params[k][1];
            vertexVector want;
            for (int i = 0; i < n; i++)
                for (int j = 0; j < n; j++) {
                    double weight = bernstein(i, v) * bernstein(j, u);
                    want.x += float(weight * terrain.vertices[i][j].x);
                    want.y += float(weight * terrain.vertices[i][j].y);
                    want.z += float(weight * terrain.vertices[i][j].z);
                }
            EXPECT_TRUE(near(prims[k].vertices[0], want, 2e-3)) << "(u, v) = (" << u << ", " << v
                                                                 << ")";
        }
    }
}

// ---- drawing modes ----

struct modeCase {
    const char* name;
    bool bezierMode;
    bool wireframe;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const modeCase& c, std::ostream* os) { *os << c.name; }

class terrainModes : public terrainGL, public ::testing::WithParamInterface<modeCase> {};

TEST_P(terrainModes, seaQuadIsDrawnFirst)
{
    makeRandomTerrain(terrain);
    terrain.bezierMode = GetParam().bezierMode;
    terrain.wireframe = GetParam().wireframe;
    auto prims = captureFeedback([&] { terrain.render(); });
    size_t after = expectSeaFirst(prims);
    EXPECT_LT(after, prims.size()) << "nothing drawn after the sea";
}

INSTANTIATE_TEST_SUITE_P(allModes, terrainModes,
                         ::testing::Values(modeCase{"triangles", false, false},
                                           modeCase{"wire", false, true},
                                           modeCase{"bezier", true, false},
                                           modeCase{"bezierOverWire", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Height fixtures for the colour rule: a triangle is blue only when all three
// of its heights are exactly 0.
struct heightCase {
    const char* name;
    std::vector<bump> bumps;
    int greenTriangles;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const heightCase& c, std::ostream* os) { *os << c.name; }

const heightCase heightCases[] = {
    {"flat", {}, 0},
    {"interiorRaised", {{5, 7, 0.001f}}, 6},
    {"cornerRaised", {{0, 0, 0.001f}}, 1},
    {"farCornerLowered", {{16, 16, -0.001f}}, 1},
    {"edgeCornerRaised", {{0, 16, 0.001f}}, 2},
};

// The three grid points of triangle t (0 first, 1 second) of cell (i, j), in drawing order.
std::array<std::pair<int, int>, 3> triangleCorners(int i, int j, int t)
{
    if (t == 0)
        return {{{i, j}, {i + 1, j}, {i, j + 1}}};
    return {{{i + 1, j + 1}, {i, j + 1}, {i + 1, j}}};
}

bool touchesBump(const std::array<std::pair<int, int>, 3>& corners, const std::vector<bump>& bumps)
{
    for (const auto& c : corners)
        for (const bump& b : bumps)
            if (c.first == b.i && c.second == b.j)
                return true;
    return false;
}

class terrainColours : public terrainGL, public ::testing::WithParamInterface<heightCase> {};

TEST_P(terrainColours, triangleModeDraws512TrianglesInGridOrder)
{
    makeTerrain(terrain, GetParam().bumps);
    auto prims = captureFeedback([&] { terrain.render(); });
    size_t k = expectSeaFirst(prims);
    ASSERT_EQ(prims.size() - k, size_t(2 * cells * cells));
    int green = 0;
    for (int i = 0; i < cells; i++)
        for (int j = 0; j < cells; j++)
            for (int t = 0; t < 2; t++, k++) {
                SCOPED_TRACE(::testing::Message() << "cell " << i << ", " << j << " triangle " << t);
                const auto& p = prims[k];
                ASSERT_EQ(p.token, GLenum(GL_POLYGON_TOKEN));
                ASSERT_EQ(p.vertices.size(), 3u);
                auto corners = triangleCorners(i, j, t);
                for (size_t m = 0; m < 3; m++)
                    EXPECT_TRUE(near(p.vertices[m],
                                     terrain.vertices[corners[m].first][corners[m].second]));
                bool wantGreen = touchesBump(corners, GetParam().bumps);
                green += wantGreen;
                for (const auto& v : p.vertices)
                    EXPECT_TRUE(wantGreen ? hasColour(v, 0, 1, 0) : hasColour(v, 0, 0, 1));
            }
    EXPECT_EQ(green, GetParam().greenTriangles);
}

TEST_P(terrainColours, wireModeDrawsAClosedOutlinePerTriangle)
{
    makeTerrain(terrain, GetParam().bumps);
    terrain.wireframe = true;
    auto prims = captureFeedback([&] { terrain.render(); });
    size_t k = expectSeaFirst(prims);
    // Each outline is a strip of four vertices: three segments.
    ASSERT_EQ(prims.size() - k, size_t(2 * cells * cells * 3));
    for (int i = 0; i < cells; i++)
        for (int j = 0; j < cells; j++)
            for (int t = 0; t < 2; t++, k += 3) {
                SCOPED_TRACE(::testing::Message() << "cell " << i << ", " << j << " outline " << t);
                auto corners = triangleCorners(i, j, t);
                bool wantGreen = touchesBump(corners, GetParam().bumps);
                for (size_t s = 0; s < 3; s++) {
                    const auto& segment = prims[k + s];
                    ASSERT_TRUE(isLine(segment));
                    const auto& from = corners[s];
                    const auto& to = corners[(s + 1) % 3];
                    EXPECT_TRUE(near(segment.vertices[0], terrain.vertices[from.first][from.second]));
                    EXPECT_TRUE(near(segment.vertices[1], terrain.vertices[to.first][to.second]));
                    for (const auto& v : segment.vertices)
                        EXPECT_TRUE(wantGreen ? hasColour(v, 0, 1, 0) : hasColour(v, 0, 0, 1));
                }
            }
}

INSTANTIATE_TEST_SUITE_P(heights, terrainColours, ::testing::ValuesIn(heightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines are drawn unlit, and lighting comes back only if it was on.
TEST_F(terrainGL, wireModeLeavesLightingAsItFoundIt)
{
    makeTerrain(terrain);
    terrain.wireframe = true;
    for (bool lit : {true, false}) {
        SCOPED_TRACE(lit ? "lighting on" : "lighting off");
        setLighting(lit);
        auto prims = captureFeedback([&] { terrain.render(); });
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), lit ? GL_TRUE : GL_FALSE);
        size_t k = expectSeaFirst(prims, !lit);
        ASSERT_EQ(prims.size() - k, size_t(2 * cells * cells * 3));
        for (; k < prims.size(); k++)
            for (const auto& v : prims[k].vertices)
                ASSERT_TRUE(hasColour(v, 0, 0, 1)) << "segment " << k;
    }
    glDisable(GL_LIGHTING);
}

// Every normal reaches GL exactly as stored, and only for its own triangle.
TEST_F(terrainGL, triangleModeSendsTheStoredNormals)
{
    makeRandomTerrain(terrain);
    ASSERT_NE(normalProbeProgram(), 0u) << "no GLSL vertex program to observe normals with";
    std::vector<feedbackPrimitive> prims;
    withNormalProbe([&] { prims = captureFeedback([&] { terrain.render(); }); });
    size_t k = expectSeaFirst(prims);
    ASSERT_EQ(prims.size() - k, size_t(2 * cells * cells));
    for (int i = 0; i < cells; i++)
        for (int j = 0; j < cells; j++)
            for (int t = 0; t < 2; t++, k++) {
                const vertexVector& want = terrain.normals[i][j][t];
                for (const auto& v : prims[k].vertices) {
                    ASSERT_EQ(v.s, want.x) << "cell " << i << ", " << j << " triangle " << t;
                    ASSERT_EQ(v.t, want.y) << "cell " << i << ", " << j << " triangle " << t;
                    ASSERT_EQ(v.p, want.z) << "cell " << i << ", " << j << " triangle " << t;
                }
            }

    GLfloat current[4];
    glGetFloatv(GL_CURRENT_NORMAL, current);
    EXPECT_EQ(current[0], terrain.normals[cells - 1][cells - 1][1].x);
    EXPECT_EQ(current[1], terrain.normals[cells - 1][cells - 1][1].y);
    EXPECT_EQ(current[2], terrain.normals[cells - 1][cells - 1][1].z);
}

// The mesh is 30 x 30 quads over the whole patch; on a flat grid the patch
// is the plane itself, so its points are a regular 31 x 31 lattice.
TEST_F(terrainGL, bezierModeDrawsAGreen30By30MeshWhateverWireframeSays)
{
    makeTerrain(terrain);
    terrain.bezierMode = true;
    for (bool wire : {false, true}) {
        SCOPED_TRACE(wire ? "wireframe on" : "wireframe off");
        terrain.wireframe = wire;
        auto prims = captureFeedback([&] { terrain.render(); });
        size_t k = expectSeaFirst(prims);
        int triangles = 0;
        double area = 0;
        std::set<std::pair<long, long>> lattice;
        for (; k < prims.size(); k++) {
            ASSERT_EQ(prims[k].token, GLenum(GL_POLYGON_TOKEN));
            triangles += triangleCount(prims[k]);
            area += polygonArea(prims[k]);
            for (const auto& v : prims[k].vertices) {
                ASSERT_TRUE(hasColour(v, 0, 1, 0));
                ASSERT_NEAR(v.y, 0, 1e-3);
                double a = (v.x + 50) * 30 / 100, b = (v.z + 50) * 30 / 100;
                ASSERT_NEAR(a, std::round(a), 1e-3) << "x " << v.x << " is off the 30-step grid";
                ASSERT_NEAR(b, std::round(b), 1e-3) << "z " << v.z << " is off the 30-step grid";
                lattice.insert({std::lround(a), std::lround(b)});
            }
        }
        EXPECT_EQ(triangles, 2 * 30 * 30);
        EXPECT_NEAR(area, 100.0 * 100.0, 0.5);
        EXPECT_EQ(lattice.size(), 31u * 31u);
        EXPECT_EQ(*lattice.begin(), std::make_pair(0L, 0L));
        EXPECT_EQ(*lattice.rbegin(), std::make_pair(30L, 30L));
    }
}

// The mesh carries normals generated from the patch, pointing up, and the
// automatic normals are switched off again, even if they were on before.
TEST_F(terrainGL, bezierModeUsesGeneratedUpwardNormalsAndSwitchesThemOff)
{
    makeRandomTerrain(terrain);
    terrain.bezierMode = true;
    ASSERT_NE(normalProbeProgram(), 0u) << "no GLSL vertex program to observe normals with";
    for (bool autoNormalBefore : {false, true}) {
        SCOPED_TRACE(autoNormalBefore ? "auto normals on before" : "auto normals off before");
        if (autoNormalBefore)
            glEnable(GL_AUTO_NORMAL);
        else
            glDisable(GL_AUTO_NORMAL);
        glNormal3f(1, 0, 0);   // a normal the mesh must not inherit
        std::vector<feedbackPrimitive> prims;
        withNormalProbe([&] { prims = captureFeedback([&] { terrain.render(); }); });
        EXPECT_EQ(glIsEnabled(GL_AUTO_NORMAL), GL_FALSE);
        size_t k = expectSeaFirst(prims);
        ASSERT_LT(k, prims.size());
        for (; k < prims.size(); k++)
            for (const auto& v : prims[k].vertices) {
                double length = std::sqrt(v.s * v.s + v.t * v.t + v.p * v.p);
                ASSERT_GT(length, 0);
                ASSERT_GT(v.t / length, 0.05) << "normal (" << v.s << ", " << v.t << ", " << v.p
                                              << ") does not point up";
            }
    }
}

}
