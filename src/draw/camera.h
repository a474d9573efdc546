// camera: a look-at view (eye, target, up) applied with gluLookAt. update()
// steers it by two angular rates and a move in its own horizontal frame.
#ifndef CAMERA_H
#define CAMERA_H

#include "vertexVector.h"

class camera {
public:
    float rateScale;
    vertexVector eye;
    vertexVector target;
    vertexVector up;
    vertexVector moveVector;   // z forward, x to the left; y ignored
    float yaw;
    float pitch;
    float pitchRate;
    float yawRate;

    camera();

    // Multiplies the current matrix by the look-at transform; selects and loads nothing.
    void render();
    void update();
};

#endif
