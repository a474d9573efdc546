/*
 * Keeps a viewer's position, yaw and head pitch, and turns them into the eye, target and up
 * vectors of a camera. Changes of angle go through setYaw and setHeadPitch, which keep facing in
 * step with yaw and the pitch within its limit. Steps are turned by facing; the camera vectors are
 * worked out only when getHead asks.
 */
#include "pawn.h"

#include <cmath>

namespace {
const float pitchLimit = 1.57f;   // radians; just short of straight up or down
}

pawn::pawn()
    : yaw(0), headPitch(0), mouseDX(0), mouseDY(0), strafeMode(false)
{
    // Needed for facing as well, which only setYaw fills in.
    reset();
}

void pawn::reset()
{
    assign(vertexVector(0, 0, 0, 0), vertexVector(0, 10, 0, 0), 0, 0);
}

void pawn::assign(vertexVector newPosition, vertexVector newHeadOffset, float newYaw,
                  float newHeadPitch)
{
    position = newPosition;
    headOffset = newHeadOffset;
    setYaw(newYaw);
    setHeadPitch(newHeadPitch);
}

void pawn::teleport(vertexVector newPosition, float newYaw, float newHeadPitch)
{
    assign(newPosition, headOffset, newYaw, newHeadPitch);
}

void pawn::move(vertexVector offset) { position += offset; }

// The horizontal part of a move given in the pawn's own frame.
vertexVector pawn::horizontalStep(const vertexVector& direction, float speed) const
{
    vertexVector t(0, 0, 0, 0);
    // With yaw a quarter turn, facing is (-1, 0, 0), so forward (0, 0, 1) moves along -x and
    // sideways (1, 0, 0) along +z.
    t.x = (direction.x * facing.z + direction.z * facing.x) * speed;
    t.z = (direction.z * facing.z - direction.x * facing.x) * speed;
    return t;
}

void pawn::walk(vertexVector direction, float speed)
{
    // Drops direction.y, so walking never changes height.
    position += horizontalStep(direction, speed);
}

void pawn::ghost(vertexVector direction, float speed)
{
    vertexVector t = horizontalStep(direction, speed);
    t.y = direction.y * speed;
    position += t;
}

void pawn::turn(float delta) { setYaw(yaw + delta); }

void pawn::setYaw(float angle)
{
    yaw = angle;
    facing.x = float(-std::sin(angle));
    facing.y = 0;
    facing.z = float(std::cos(angle));
}

void pawn::pitchHead(float delta) { setHeadPitch(headPitch + delta); }

void pawn::setHeadPitch(float angle)
{
    // The excess is discarded: 1.5 + 0.2 is kept as 1.57, and turning back takes effect at once.
    if (angle > pitchLimit)
        angle = pitchLimit;
    if (angle < -pitchLimit)
        angle = -pitchLimit;
    headPitch = angle;
}

void pawn::setHeadDependants()
{
    float sp = float(std::sin(headPitch));
    float cp = float(std::cos(headPitch));
    float sy = float(std::sin(yaw));
    float cy = float(std::cos(yaw));

    eye = position;
    eye += headOffset;

    vertexVector direction(-sy * cp, sp, cy * cp);
    target = eye;
    target += direction;

    // At right angles to direction; the pitch limit keeps up.y above zero, so the view can't tip
    // over.
    up.x = sy * sp;
    up.y = cp;
    up.z = -cy * sp;
}

void pawn::getHead(vertexVector& outEye, vertexVector& outTarget, vertexVector& outUp)
{
    setHeadDependants();
    outEye = eye;
    outTarget = target;
    outUp = up;
}
