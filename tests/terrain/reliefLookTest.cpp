// The relief look's colours without a window: which ground gets which colour,
// the ramp scaling with the landscape's range, smooth transitions, and
// pieces painted with their points' colours and smooth normals.
#include "reliefLook.h"
#include "pieceBuilders.h"
#include "piecePainting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

typedef reliefLook::colour colour;

int difference(const colour& a, const colour& b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The ramp's pure colours, read at points well inside each band on level ground.
const colour sandColour = reliefLook::colourAt(0.5f, 1, -50, 50);
const colour grassColour = reliefLook::colourAt(10, 1, -50, 50);
const colour forestColour = reliefLook::colourAt(29, 1, -50, 50);
const colour rockColour = reliefLook::colourAt(40, 1, -50, 50);
const colour snowColour = reliefLook::colourAt(50, 1, -50, 50);
const colour shallowColour = reliefLook::colourAt(-0.15f * 50, 1, -50, 50);
const colour deepColour = reliefLook::colourAt(-50, 1, -50, 50);

struct groundCase {
    const char* name;
    float fraction;   // of the highest point above the sea (of the lowest below, when negative)
    float up;         // the normal's y
    const colour* expected;
};

class reliefGround : public testing::TestWithParam<groundCase> {};

// At any displacement, from 10 to 500, the same share of the range gets the same colour.
TEST_P(reliefGround, getsItsColourAtEveryScale)
{
    const groundCase& c = GetParam();
    for (float high : {5.0f, 50.0f, 250.0f}) {
        const float low = -high;
        const float height = c.fraction * (c.fraction < 0 ? -low : high);
        EXPECT_LE(difference(reliefLook::colourAt(height, c.up, low, high), *c.expected), 3)
            << "highest " << high;
    }
}

INSTANTIATE_TEST_SUITE_P(
    table, reliefGround,
    testing::Values(groundCase{"waterline", 0.0f, 1, &sandColour},
                    groundCase{"beach", 0.015f, 1, &sandColour},
                    groundCase{"steepBeach", 0.01f, 0.3f, &sandColour},
                    groundCase{"meadow", 0.2f, 1, &grassColour},
                    groundCase{"woods", 0.58f, 1, &forestColour},
                    groundCase{"cliff", 0.3f, 0.2f, &rockColour},
                    groundCase{"highRock", 0.8f, 1, &rockColour},
                    groundCase{"summit", 1.0f, 1, &snowColour},
                    groundCase{"steepSummit", 0.95f, 0.2f, &rockColour},
                    groundCase{"shallows", -0.15f, 1, &shallowColour},
                    groundCase{"deep", -1.0f, 1, &deepColour}),
    [](const testing::TestParamInfo<groundCase>& info) { return std::string(info.param.name); });

TEST(reliefLook, bandsAreFarApart)
{
    const colour* bands[] = {&sandColour, &grassColour, &forestColour, &rockColour,
                             &snowColour, &shallowColour, &deepColour};
    for (const colour* a : bands)
        for (const colour* b : bands)
            if (a != b) {
                EXPECT_GT(difference(*a, *b), 60);
            }
}

// Snow only near the top, sand only near the waterline, whatever the slope.
TEST(reliefLook, snowAndSandKeepToTheirHeights)
{
    for (int k = -100; k <= 100; k++) {
        const float fraction = k / 100.0f;
        for (float up : {1.0f, 0.8f, 0.5f}) {
            const colour c = reliefLook::colourAt(fraction * 80, up, -80, 80);
            if (difference(c, snowColour) < 30) {
                EXPECT_GE(fraction, 0.85f) << "snow at " << fraction;
            }
            if (difference(c, sandColour) < 30) {
                EXPECT_TRUE(fraction > -0.1f && fraction < 0.05f) << "sand at " << fraction;
            }
        }
    }
}

// Small steps in height or slope make small steps in colour: no bands.
TEST(reliefLook, transitionsAreSmooth)
{
    const int steps = 2000;
    colour previous = reliefLook::colourAt(-60, 1, -60, 60);
    for (int k = 1; k <= steps; k++) {
        const colour c = reliefLook::colourAt(-60 + 120.0f * k / steps, 1, -60, 60);
        EXPECT_LE(difference(c, previous), 15) << "height step " << k;
        previous = c;
    }
    previous = reliefLook::colourAt(20, 1, -60, 60);
    for (int k = 1; k <= 100; k++) {
        const colour c = reliefLook::colourAt(20, 1 - k / 100.0f, -60, 60);
        EXPECT_LE(difference(c, previous), 12) << "slope step " << k;
        previous = c;
    }
}

heightField grownField(int depth)
{
    heightField field;
    field.setDepth(depth);
    field.decay = 0.5f;
    field.displacement = 100;
    field.nextRandom = [] { return std::rand() & 0x7FFF; };
    std::srand(77);
    field.generate();
    return field;
}

TEST(reliefLook, flatPiecesTakeTheirPointsColoursAndSmoothNormals)
{
    const heightField field = grownField(3);
    reliefLook look;
    look.build(field);
    meshPiece piece;
    buildFlat(field, piece);
    paintPiece(look, piece, true, false);

    ASSERT_TRUE(piece.painted);
    ASSERT_EQ(piece.vertices.size(), std::size_t(64 * 2 * 3));
    // The first cell's first triangle: (0,0) (1,0) (0,1), in the drawn order.
    const meshVertex& corner = piece.vertices[0];
    const int i = int(std::lround((corner.position[0] + 50) / field.spacing));
    const int j = int(std::lround((corner.position[2] + 50) / field.spacing));
    const colour expected = reliefLook::colourAt(field.height(i, j), field.pointNormal(i, j).y,
                                                 field.lowest(), field.highest());
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(corner.colour[k], expected[k]);
    EXPECT_EQ(corner.normal[1], field.pointNormal(i, j).y);
    // Every vertex of the same point gets the same colour and normal, so shading is smooth.
    for (const meshVertex& v : piece.vertices)
        if (v.position[0] == corner.position[0] && v.position[2] == corner.position[2]) {
            EXPECT_EQ(v.colour[1], corner.colour[1]);
            EXPECT_EQ(v.normal[0], corner.normal[0]);
        }
}

TEST(reliefLook, smoothNormalsAreUnitAndFaceUp)
{
    const heightField field = grownField(5);
    reliefLook look;
    look.build(field);
    for (int i = 0; i < field.points(); i += 3)
        for (int j = 0; j < field.points(); j += 3) {
            const vertexVector& n = look.smoothNormal(i, j);
            EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
            EXPECT_GT(n.y, 0.0f);
        }
}

}
