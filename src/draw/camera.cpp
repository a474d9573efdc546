/*
 * update() turns the rates into the view vectors that render() hands to GL unchanged.
 */
#include "camera.h"

#include <GL/glu.h>

#include <cmath>

camera::camera()
    : rateScale(0.002f), yaw(0), pitch(0), pitchRate(0), yawRate(0)
{
}

void camera::render()
{
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
}

void camera::update()
{
    // Per call, whatever time has passed: a rate of 10 adds 0.02 radians.
    yaw = yaw + yawRate * rateScale;
    eye.moveDirection(moveVector, yaw);
    pitch = pitch + pitchRate * rateScale;

    double sy = std::sin(yaw), cy = std::cos(yaw);
    double sp = std::sin(pitch), cp = std::cos(pitch);
    target.x = float(eye.x + sy * cp);
    target.y = float(eye.y + sp);
    target.z = float(eye.z + cy * cp);
    // The view direction's derivative by pitch, so perpendicular to it even looking straight up.
    up.x = float(-sy * sp);
    up.y = float(cp);
    up.z = float(-cy * sp);
}
