// pawn: the first-person body the user steers. Keeps a position, a yaw, a
// head pitch and a head offset, and derives the eye, target and up of a
// look-at view from them. Its own frame: z forward, x to the left, y up.
#ifndef PAWN_H
#define PAWN_H

#include "vertexVector.h"

class pawn {
public:
    vertexVector position;
    vertexVector headOffset;
    float yaw;                // radians, never wrapped
    vertexVector facing;      // (-sin yaw, 0, cos yaw)
    float headPitch;          // radians, within [-1.57, 1.57]
    vertexVector eye;
    vertexVector target;
    vertexVector up;
    float mouseDX;            // pixels, positive to the right
    float mouseDY;            // pixels, positive downwards
    bool strafeMode;

    pawn();

    void reset();
    void assign(vertexVector position, vertexVector headOffset, float yaw, float headPitch);
    void teleport(vertexVector position, float yaw, float headPitch);
    void move(vertexVector offset);
    void walk(vertexVector direction, float speed);
    void ghost(vertexVector direction, float speed);
    void turn(float delta);
    void setYaw(float angle);
    void pitchHead(float delta);
    void setHeadPitch(float angle);
    void setHeadDependants();
    void getHead(vertexVector& eye, vertexVector& target, vertexVector& up);

private:
    vertexVector horizontalStep(const vertexVector& direction, float speed) const;
};

#endif
