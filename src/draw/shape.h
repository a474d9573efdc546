// shape: the abstract drawable scene object, and its four kinds. The cube,
// ground and triangle record fixed geometry into a display list once; the
// reference grid draws its lines directly every time.
#ifndef SHAPE_H
#define SHAPE_H

#include "vertexVector.h"

class shape {
public:
    unsigned int displayList;
    float size;
    bool visible;
    vertexVector position;

    shape();
    virtual void render() = 0;
    virtual ~shape();

    void resize(float newSize);
};

// A cube of edge 2 centred on the origin, faces wound outward.
class cCube : public shape {
public:
    void render() override;
    ~cCube() override;
    void initCube();
};

// A flat 200 x 200 field of quads at y = 0 with a point on every corner.
class cGround : public shape {
public:
    void render() override;
    ~cGround() override;
    void initGround();
};

// A right triangle in the plane z = 0, right angle at the origin, legs of 50.
class cTriangle : public shape {
public:
    void render() override;
    ~cTriangle() override;
    void initTriangle();
};

// Lines on y = 0 every size/5 from -size to +size; red x axis, green z axis.
class cGrid : public shape {
public:
    cGrid();
    void render() override;
    ~cGrid() override;
};

#endif
