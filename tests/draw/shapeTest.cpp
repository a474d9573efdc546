// The display-list shapes and the reference grid, checked through a real GL
// context: list names, feedback-mode capture of what they draw, state queries.
#include "feedback.h"
#include "glContext.h"
#include "shape.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using point = std::tuple<long, long, long>;

// Grid positions are whole numbers here; rounding absorbs the depth round trip.
point rounded(const feedbackVertex& v)
{
    EXPECT_NEAR(v.x, std::round(v.x), 1e-3);
    EXPECT_NEAR(v.y, std::round(v.y), 1e-3);
    EXPECT_NEAR(v.z, std::round(v.z), 1e-3);
    return {std::lround(v.x), std::lround(v.y), std::lround(v.z)};
}

// (b - a) x (c - a) of a polygon's first three vertices: its right-hand normal.
std::array<double, 3> windingNormal(const feedbackPrimitive& p)
{
    const auto& a = p.vertices[0];
    const auto& b = p.vertices[1];
    const auto& c = p.vertices[2];
    double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

class shapeLists : public glTest {
protected:
    static void SetUpTestSuite()
    {
        glTest::SetUpTestSuite();
        cube.initCube();
        ground.initGround();
        triangle.initTriangle();
    }
    void SetUp() override
    {
        glTest::SetUp();
        glDisable(GL_COLOR_MATERIAL);
    }
    static cCube cube;
    static cGround ground;
    static cTriangle triangle;
};

cCube shapeLists::cube;
cGround shapeLists::ground;
cTriangle shapeLists::triangle;

TEST_F(shapeLists, initGivesEachShapeItsOwnList)
{
    const unsigned names[] = {cube.displayList, ground.displayList, triangle.displayList};
    for (unsigned name : names)
        EXPECT_EQ(glIsList(name), GL_TRUE) << "list " << name;
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[0], names[2]);
    EXPECT_NE(names[1], names[2]);
}

// The geometry is only recorded at init: nothing is drawn then.
TEST_F(shapeLists, initRecordsWithoutDrawing)
{
    cCube c;
    cGround g;
    cTriangle t;
    auto prims = captureFeedback([&] {
        c.initCube();
        g.initGround();
        t.initTriangle();
    });
    EXPECT_TRUE(prims.empty()) << prims.size() << " primitives drawn during init";
    EXPECT_EQ(glIsList(c.displayList), GL_TRUE);
    EXPECT_EQ(glIsList(g.displayList), GL_TRUE);
    EXPECT_EQ(glIsList(t.displayList), GL_TRUE);
}

// Six faces of side 2 on the planes +-1, each wound counter-clockwise seen
// from outside: its right-hand normal points away from the centre.
TEST_F(shapeLists, cubeDrawsSixOutwardWoundFaces)
{
    auto prims = captureFeedback([&] { cube.render(); });
    std::map<std::pair<int, long>, double> faceArea;   // (axis, side) -> area
    std::map<std::pair<int, long>, std::set<point>> faceCorners;
    int triangles = 0;
    for (const auto& p : prims) {
        ASSERT_EQ(p.token, GLenum(GL_POLYGON_TOKEN));
        triangles += triangleCount(p);
        std::set<point> corners;
        for (const auto& v : p.vertices) {
            point c = rounded(v);
            EXPECT_EQ(std::abs(std::get<0>(c)), 1);
            EXPECT_EQ(std::abs(std::get<1>(c)), 1);
            EXPECT_EQ(std::abs(std::get<2>(c)), 1);
            corners.insert(c);
        }
        // The face is the axis on which all its vertices agree.
        int axis = -1;
        long side = 0;
        for (int a = 0; a < 3; a++) {
            std::set<long> values;
            for (const point& c : corners)
                values.insert(a == 0 ? std::get<0>(c) : a == 1 ? std::get<1>(c) : std::get<2>(c));
            if (values.size() == 1) {
                axis = a;
                side = *values.begin();
            }
        }
        ASSERT_NE(axis, -1) << "a polygon off every face plane";
        auto n = windingNormal(p);
        EXPECT_GT(n[size_t(axis)] * side, 0) << "face on axis " << axis << " side " << side
                                             << " is wound inward";
        faceArea[{axis, side}] += polygonArea(p);
        faceCorners[{axis, side}].insert(corners.begin(), corners.end());
    }
    EXPECT_EQ(triangles, 12);
    ASSERT_EQ(faceArea.size(), 6u);
    for (const auto& f : faceArea) {
        EXPECT_NEAR(f.second, 4.0, 1e-3) << "axis " << f.first.first << " side " << f.first.second;
        EXPECT_EQ(faceCorners[f.first].size(), 4u);
    }

    // The same through GL's own face culling: turned towards the viewer
    // (+z), the faces that survive back-face culling are exactly the three
    // on the viewer's side.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glRotatef(30, 1, 0, 0);
    glRotatef(40, 0, 1, 0);
    auto fronts = captureFeedback([&] { cube.render(); });
    glDisable(GL_CULL_FACE);
    int frontTriangles = 0;
    for (const auto& p : fronts) {
        frontTriangles += triangleCount(p);
        // Outward is whichever side of the polygon's plane the centre is not on.
        auto n = windingNormal(p);
        double side = 0;
        for (const auto& v : p.vertices)
            side += n[0] * v.x + n[1] * v.y + n[2] * v.z;
        double outwardZ = side > 0 ? n[2] : -n[2];
        EXPECT_GT(outwardZ, 0) << "a face turned away from the viewer counts as front";
    }
    EXPECT_EQ(frontTriangles, 6);
}

// 400 black quads of side 10 tiling -100..100, wound counter-clockwise seen
// from above, then a white point on each of the 441 corners.
TEST_F(shapeLists, groundDrawsQuadsThenCornerPoints)
{
    auto prims = captureFeedback([&] { ground.render(); });
    size_t k = 0;
    int triangles = 0;
    double area = 0;
    std::set<point> quadCorners;
    for (; k < prims.size() && prims[k].token == GL_POLYGON_TOKEN; k++) {
        const auto& p = prims[k];
        triangles += triangleCount(p);
        area += polygonArea(p);
        EXPECT_GT(windingNormal(p)[1], 0) << "polygon " << k << " is wound clockwise from above";
        long minX = 1000, maxX = -1000, minZ = 1000, maxZ = -1000;
        for (const auto& v : p.vertices) {
            point c = rounded(v);
            EXPECT_EQ(std::get<1>(c), 0);
            minX = std::min(minX, std::get<0>(c));
            maxX = std::max(maxX, std::get<0>(c));
            minZ = std::min(minZ, std::get<2>(c));
            maxZ = std::max(maxZ, std::get<2>(c));
            quadCorners.insert(c);
            EXPECT_EQ(v.r, 0);
            EXPECT_EQ(v.g, 0);
            EXPECT_EQ(v.b, 0);
        }
        EXPECT_EQ(maxX - minX, 10);
        EXPECT_EQ(maxZ - minZ, 10);
        EXPECT_EQ(((minX % 10) + 10) % 10, 0);
        EXPECT_EQ(((minZ % 10) + 10) % 10, 0);
    }
    EXPECT_EQ(triangles, 2 * 400);
    EXPECT_NEAR(area, 200.0 * 200.0, 1.0);

    std::set<point> lattice;
    for (long x = -100; x <= 100; x += 10)
        for (long z = -100; z <= 100; z += 10)
            lattice.insert({x, 0, z});
    EXPECT_EQ(quadCorners, lattice);

    std::set<point> points;
    size_t pointCount = 0;
    for (; k < prims.size(); k++) {
        ASSERT_EQ(prims[k].token, GLenum(GL_POINT_TOKEN)) << "primitive " << k << " after the points began";
        const auto& v = prims[k].vertices[0];
        EXPECT_EQ(v.r, 1);
        EXPECT_EQ(v.g, 1);
        EXPECT_EQ(v.b, 1);
        points.insert(rounded(v));
        pointCount++;
    }
    EXPECT_EQ(pointCount, 441u);
    EXPECT_EQ(points, lattice);
}

TEST_F(shapeLists, triangleDrawsOneTriangleFacingMinusZ)
{
    glNormal3f(1, 0, 0);
    auto prims = captureFeedback([&] { triangle.render(); });
    ASSERT_EQ(prims.size(), 1u);
    ASSERT_EQ(prims[0].token, GLenum(GL_POLYGON_TOKEN));
    ASSERT_EQ(prims[0].vertices.size(), 3u);
    // Compared as a cycle: the winding matters, not which vertex GL lists first.
    const point want[3] = {{0, 0, 0}, {-50, 0, 0}, {0, 50, 0}};
    point got[3];
    for (int m = 0; m < 3; m++)
        got[m] = rounded(prims[0].vertices[size_t(m)]);
    int start = 0;
    while (start < 3 && got[start] != want[0])
        start++;
    ASSERT_LT(start, 3) << "no vertex at the origin";
    for (int m = 0; m < 3; m++)
        EXPECT_EQ(got[(start + m) % 3], want[m]) << "vertex " << m;

    GLfloat normal[4];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(normal[0], 0);
    EXPECT_EQ(normal[1], 0);
    EXPECT_EQ(normal[2], -1);
}

// A display-list shape draws its recorded geometry at the current origin,
// whatever its visibility, position or size say.
TEST_F(shapeLists, renderIgnoresVisiblePositionAndSize)
{
    struct shapeCase {
        const char* name;
        shape* s;
    };
    const shapeCase cases[] = {{"cube", &cube}, {"ground", &ground}, {"triangle", &triangle}};
    for (const shapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = captureFeedback([&] { c.s->render(); });
        ASSERT_FALSE(before.empty());
        c.s->visible = false;
        c.s->position = vertexVector(30, 40, 50, 1);
        c.s->resize(7);
        auto after = captureFeedback([&] { c.s->render(); });
        c.s->visible = true;
        c.s->position = vertexVector();
        c.s->resize(1);
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); k++) {
            ASSERT_EQ(after[k].vertices.size(), before[k].vertices.size());
            for (size_t m = 0; m < before[k].vertices.size(); m++)
                EXPECT_EQ(rounded(after[k].vertices[m]), rounded(before[k].vertices[m]))
                    << "primitive " << k << " vertex " << m;
        }
    }
}

// ---- reference grid ----

class gridRender : public glTest {};

struct gridCase {
    const char* name;
    float size;      // < 0: keep the constructor's size
    float expectedSize;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const gridCase& c, std::ostream* os) { *os << c.name; }

class gridSizes : public gridRender, public ::testing::WithParamInterface<gridCase> {};

// 11 lines along x at z = i * size / 5, then 11 along z at x = i * size / 5;
// the i = 0 line of the first is red, of the second green, the rest grey.
TEST_P(gridSizes, drawsTwoFamiliesOfElevenLines)
{
    cGrid grid;
    if (GetParam().size >= 0)
        grid.resize(GetParam().size);
    const float s = GetParam().expectedSize;
    auto prims = captureFeedback([&] { grid.render(); });
    ASSERT_EQ(prims.size(), 22u);
    for (int family = 0; family < 2; family++)
        for (int i = -5; i <= 5; i++) {
            SCOPED_TRACE(::testing::Message() << "family " << family << " line " << i);
            const auto& line = prims[size_t(family * 11 + i + 5)];
            ASSERT_TRUE(isLine(line));
            float t = float(i) * s / 5;
            float from[3] = {-s, 0, t}, to[3] = {s, 0, t};
            if (family == 1) {
                from[0] = to[0] = t;
                from[2] = -s;
                to[2] = s;
            }
            EXPECT_NEAR(line.vertices[0].x, from[0], 1e-3);
            EXPECT_NEAR(line.vertices[0].y, from[1], 1e-3);
            EXPECT_NEAR(line.vertices[0].z, from[2], 1e-2);
            EXPECT_NEAR(line.vertices[1].x, to[0], 1e-3);
            EXPECT_NEAR(line.vertices[1].y, to[1], 1e-3);
            EXPECT_NEAR(line.vertices[1].z, to[2], 1e-2);
            float r = 0.1f, g = 0.1f, b = 0.1f;
            if (i == 0 && family == 0)
                r = 1, g = 0, b = 0;
            if (i == 0 && family == 1)
                r = 0, g = 1, b = 0;
            for (const auto& v : line.vertices) {
                EXPECT_EQ(v.r, r);
                EXPECT_EQ(v.g, g);
                EXPECT_EQ(v.b, b);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(sizes, gridSizes,
                         ::testing::Values(gridCase{"constructorSize", -1, 10},
                                           gridCase{"applicationSize", 100, 100},
                                           gridCase{"collapsed", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines are unlit; lighting, the matrix and its stack come back as they were.
TEST_F(gridRender, leavesLightingAndMatrixAsFound)
{
    cGrid grid;
    grid.resize(100);
    glTranslatef(1, 2, 3);   // a matrix the grid must neither keep nor lose
    GLfloat matrixBefore[16];
    GLint depthBefore;
    glGetFloatv(GL_MODELVIEW_MATRIX, matrixBefore);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    for (bool lit : {true, false}) {
        SCOPED_TRACE(lit ? "lighting on" : "lighting off");
        setLighting(lit);
        auto prims = captureFeedback([&] { grid.render(); });
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), lit ? GL_TRUE : GL_FALSE);
        GLfloat matrixAfter[16];
        GLint depthAfter;
        glGetFloatv(GL_MODELVIEW_MATRIX, matrixAfter);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore);
        for (int m = 0; m < 16; m++)
            EXPECT_EQ(matrixAfter[m], matrixBefore[m]) << "matrix element " << m;
        ASSERT_EQ(prims.size(), 22u);
        EXPECT_EQ(prims[5].vertices[0].r, 1) << "the red axis was lit";
        EXPECT_EQ(prims[0].vertices[0].g, 0.1f) << "a grey line was lit";
    }
    glDisable(GL_LIGHTING);
}

// Hidden, the grid touches nothing: no primitive, and lighting, colour and
// normal are left as they were.
TEST_F(gridRender, hiddenGridIssuesNothing)
{
    cGrid grid;
    grid.resize(100);
    grid.visible = false;
    for (bool lit : {true, false}) {
        SCOPED_TRACE(lit ? "lighting on" : "lighting off");
        setLighting(lit);
        glColor3f(0.3f, 0.6f, 0.9f);
        glNormal3f(1, 0, 0);
        auto prims = captureFeedback([&] { grid.render(); });
        EXPECT_TRUE(prims.empty()) << prims.size() << " primitives from a hidden grid";
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), lit ? GL_TRUE : GL_FALSE);
        GLfloat colour[4], normal[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        EXPECT_EQ(colour[0], 0.3f);
        EXPECT_EQ(colour[1], 0.6f);
        EXPECT_EQ(colour[2], 0.9f);
        EXPECT_EQ(normal[0], 1);
        EXPECT_EQ(normal[1], 0);
    }
    glDisable(GL_LIGHTING);

    grid.visible = true;
    EXPECT_EQ(captureFeedback([&] { grid.render(); }).size(), 22u) << "shown again, it draws";
}

}
