// pawn: its starting pose, the head-pitch clamp, unwrapped yaw, walking and
// floating in its own frame, teleporting, and the look-at triple of getHead.
#include "pawn.h"
#include "expectVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

// As a float this lies slightly above pi/2, so its cosine is about -4e-8 rather than zero. The
// quarter-turn cases below therefore need a tolerance.
const float halfPi = float(M_PI / 2);

TEST(pawn, startsAtTheOriginFacingPlusZ)
{
    pawn p;
    expectVector(p.position, {0, 0, 0, 0});
    expectVector(p.headOffset, {0, 10, 0, 0});
    EXPECT_EQ(p.yaw, 0.0f);
    expectVector(p.facing, {0, 0, 1, 0});
    EXPECT_EQ(p.headPitch, 0.0f);
    EXPECT_EQ(p.mouseDX, 0.0f);
    EXPECT_EQ(p.mouseDY, 0.0f);
    EXPECT_FALSE(p.strafeMode);
}

TEST(pawn, newPawnLooksAlongPlusZFromHeadHeight)
{
    pawn p;
    // The nines are a filler that no expected value shares, so a component getHead left unwritten
    // would show, w included.
    vertexVector eye(9, 9, 9, 9), target(9, 9, 9, 9), up(9, 9, 9, 9);
    p.getHead(eye, target, up);
    expectVector(eye, {0, 10, 0, 0});
    expectVector(target, {0, 10, 1, 0});
    expectVector(up, {0, 1, 0, 0});
}

TEST(pawn, headPitchIsClampedWithoutMemory)
{
    const struct {
        const char* step;
        bool relative;   // pitchHead rather than setHeadPitch
        float angle;
        float headPitch;
    } steps[] = {
        {"setHeadPitch(2)", false, 2, 1.57f},
        {"setHeadPitch(-2)", false, -2, -1.57f},
        {"setHeadPitch(1.57)", false, 1.57f, 1.57f},
        {"pitchHead(0.5)", true, 0.5f, 1.57f},
        {"pitchHead(-0.1)", true, -0.1f, 1.47f},
    };
    // One pawn goes through all the steps in order, each starting from the pitch the last one
    // left. After the clamp at 1.57, pitching by 0.5 stays at 1.57 and then -0.1 gives 1.47. Had
    // the excess been remembered, 2.07 - 0.1 would still clamp to 1.57.
    pawn p;
    for (const auto& s : steps) {
        if (s.relative)
            p.pitchHead(s.angle);
        else
            p.setHeadPitch(s.angle);
        EXPECT_FLOAT_EQ(p.headPitch, s.headPitch) << "after " << s.step;
    }
}

TEST(pawn, yawIsNotWrapped)
{
    pawn p;
    // A w that facing does not start with: the last check finds it still 5, so turning must
    // rewrite only the direction.
    p.facing.w = 5;
    p.setYaw(3);
    p.turn(4);
    EXPECT_EQ(p.yaw, 7.0f);
    // 7 radians is more than a full turn, yet sine and cosine are the same for a wrapped angle;
    // only the yaw check above can tell the difference.
    expectVector(p.facing, {float(-std::sin(7.0)), 0, float(std::cos(7.0)), 5}, 1e-6f);
}

// A walk or ghost step from (1, 2, 3, 4) at a given yaw and head pitch.
struct moveCase {
    std::string name;
    bool ghost;
    float yaw, headPitch;
    // In the pawn's own frame: x is left, y up and z forward.
    vertexVector direction;
    float speed;
    vertexVector moved;   // change of position
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// moveCase; without it a failure would print the struct's raw bytes.
void PrintTo(const moveCase& c, std::ostream* os) { *os << c.name; }

// At yaw a, forward is (-sin a, 0, cos a) and left is (cos a, 0, sin a), so a quarter turn sends
// forward to -x and left to +z. The steep pitches show that looking up or down neither shortens a
// walk nor tilts a ghost's climb.
const moveCase moveCases[] = {
    {"walkForward", false, 0, 0, {0, 0, 1, 0}, 2, {0, 0, 2, 0}},
    {"walkLeft", false, 0, 0, {1, 0, 0, 0}, 2, {2, 0, 0, 0}},
    {"walkIgnoresUpAndW", false, 0, 0, {0, 1, 0, 7}, 2, {0, 0, 0, 0}},
    {"walkDiagonalIsNotNormalised", false, 0, 0, {1, 0, 1, 0}, 1, {1, 0, 1, 0}},
    {"walkForwardQuarterTurn", false, halfPi, 0, {0, 0, 1, 0}, 1, {-1, 0, 0, 0}},
    {"walkLeftQuarterTurn", false, halfPi, 0, {1, 0, 0, 0}, 1, {0, 0, 1, 0}},
    {"walkLookingStraightDown", false, 0, -1.57f, {0, 0, 1, 0}, 3, {0, 0, 3, 0}},
    {"walkLookingStraightUpQuarterTurn", false, halfPi, 1.57f, {0, 0, 1, 0}, 3, {-3, 0, 0, 0}},
    {"ghostForward", true, 0, 0, {0, 0, 1, 0}, 2, {0, 0, 2, 0}},
    {"ghostLeft", true, 0, 0, {1, 0, 0, 0}, 2, {2, 0, 0, 0}},
    {"ghostForwardQuarterTurn", true, halfPi, 0, {0, 0, 1, 0}, 1, {-1, 0, 0, 0}},
    {"ghostUpLevel", true, 0, 0, {0, 1, 0, 0}, 5, {0, 5, 0, 0}},
    {"ghostUpTurnedLookingDown", true, 1.2f, -1.57f, {0, 1, 0, 0}, 5, {0, 5, 0, 0}},
    {"ghostUpBackwardsLookingUp", true, -3, 1.0f, {0, 1, 0, 7}, 5, {0, 5, 0, 0}},
};

class pawnMove : public testing::TestWithParam<moveCase> {};

TEST_P(pawnMove, movesInItsOwnFrame)
{
    const moveCase& c = GetParam();
    pawn p;
    p.teleport({1, 2, 3, 4}, c.yaw, c.headPitch);
    if (c.ghost)
        p.ghost(c.direction, c.speed);
    else
        p.walk(c.direction, c.speed);
    vertexVector expected(1, 2, 3, 4);
    expected += c.moved;
    expectVector(p.position, expected, 1e-6f);
    EXPECT_EQ(p.yaw, c.yaw);
    // Exact equality holds only while the table's pitches stay within the clamp of 1.57 either
    // way.
    EXPECT_EQ(p.headPitch, c.headPitch);
}

INSTANTIATE_TEST_SUITE_P(pawn, pawnMove, testing::ValuesIn(moveCases),
                         [](const testing::TestParamInfo<moveCase>& info) {
                             // These become part of the test names, so they must be unique and use
                             // only letters, digits and underscores.
                             return info.param.name;
                         });

TEST(pawn, ghostMovesHorizontallyExactlyAsWalk)
{
    const float yaws[] = {0, 0.7f, -2.5f, 7};
    for (float yaw : yaws) {
        pawn walker, ghost;
        walker.teleport({1, 2, 3, 4}, yaw, 0.4f);
        // The pitches differ on purpose: if either move let pitch into its horizontal part, the
        // two positions would part.
        ghost.teleport({1, 2, 3, 4}, yaw, -1.2f);
        walker.walk({1, 0, 1, 0}, 1.5f);
        ghost.ghost({1, 0, 1, 0}, 1.5f);
        SCOPED_TRACE(testing::Message() << "yaw " << yaw);
        expectVector(ghost.position, walker.position);
    }
}

TEST(pawn, teleportKeepsHeadOffsetMouseAndStrafe)
{
    pawn p;
    p.headOffset = {1, 2, 3, 4};
    p.mouseDX = 12;
    p.mouseDY = -7;
    p.strafeMode = true;

    // The pitch of 2 is beyond the limit, so this also shows that teleport clamps.
    p.teleport({5, 6, 7, 8}, 1.25f, 2);

    expectVector(p.position, {5, 6, 7, 8});
    EXPECT_EQ(p.yaw, 1.25f);
    expectVector(p.facing, {float(-std::sin(1.25)), 0, float(std::cos(1.25)), 0}, 1e-6f);
    EXPECT_FLOAT_EQ(p.headPitch, 1.57f);
    expectVector(p.headOffset, {1, 2, 3, 4});
    EXPECT_EQ(p.mouseDX, 12.0f);
    EXPECT_EQ(p.mouseDY, -7.0f);
    EXPECT_TRUE(p.strafeMode);
}

TEST(pawn, startingPoseLooksDownTowardsTheTerrain)
{
    pawn p;
    p.teleport({-80, 100, -80, 0}, -0.785f, -0.785f);
    expectVector(p.facing, {0.707f, 0, 0.707f, 0}, 1e-3f);

    vertexVector eye, target, up;
    p.getHead(eye, target, up);
    expectVector(eye, {-80, 110, -80, 0});
    // The view direction is (0.707 * 0.707, -0.707, 0.707 * 0.707), or about (0.5, -0.707, 0.5),
    // added to the eye. The wider tolerance allows for the rounded 109.29.
    expectVector(target, {-79.5f, 109.29f, -79.5f, 0}, 5e-3f);
    expectVector(up, {0.5f, 0.707f, 0.5f, 0}, 1e-3f);
}

TEST(pawn, headIsRefreshedOnlyByGetHead)
{
    pawn p;
    vertexVector eye, target, up;
    p.getHead(eye, target, up);

    p.teleport({1, 2, 3, 0}, 0.5f, 0.3f);
    p.turn(0.2f);
    p.pitchHead(-0.1f);
    p.walk({0, 0, 1, 0}, 4);
    // The pawn's own triple still holds the pose of the first getHead, although position, yaw and
    // pitch have all changed since.
    expectVector(p.eye, eye);
    expectVector(p.target, target);
    expectVector(p.up, up);

    p.getHead(eye, target, up);
    expectVector(eye, p.eye);
    expectVector(target, p.target);
    expectVector(up, p.up);
    expectVector(eye, vertexVector(p.position.x, p.position.y + 10, p.position.z, 0));
    vertexVector view = target;
    view -= eye;
    EXPECT_NEAR(view.magnitude(), 1.0f, 1e-6f);
    EXPECT_NEAR(view.y, std::sin(0.2f), 1e-6f) << "pitched by 0.3 - 0.1";
    EXPECT_NEAR(up.magnitude(), 1.0f, 1e-6f);
}

TEST(pawn, headCarriesPositionWAndUpKeepsItsW)
{
    pawn p;
    p.teleport({1, 2, 3, 6}, 0, 0);
    vertexVector eye(9, 9, 9, 9), target(9, 9, 9, 9), up(9, 9, 9, 9);
    p.getHead(eye, target, up);
    expectVector(eye, {1, 12, 3, 6});
    expectVector(target, {1, 12, 4, 6});
    // The position's w of 6 reaches eye and target but not up, which is a direction.
    expectVector(up, {0, 1, 0, 0});
}

}
