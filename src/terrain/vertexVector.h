// vertexVector: four contiguous floats used for points, directions, colours
// and homogeneous light positions. Arithmetic works on x, y, z; w is carried.
#ifndef VERTEXVECTOR_H
#define VERTEXVECTOR_H

class vertexVector {
public:
    float x, y, z, w;

    vertexVector(float x = 0, float y = 0, float z = 0, float w = 0);

    void set(float x, float y, float z);           // w becomes 0
    void set(float x, float y, float z, float w);

    vertexVector& operator+=(const vertexVector& other);
    vertexVector& operator-=(const vertexVector& other);
    vertexVector& operator*=(float s);
    vertexVector& operator/=(float s);
    float& operator[](int i);                      // 0..3 = x, y, z, w; unchecked

    void cross(const vertexVector& a, const vertexVector& b);
    float magnitude() const;
    void normalise();
    // Unit vector along (c - a) x (b - a): a -> b -> c runs clockwise seen from its tip.
    void normal(const vertexVector& a, const vertexVector& b, const vertexVector& c);
    // Adds `direction` (x left, z forward) turned about y by `angle` to x and z.
    void moveDirection(vertexVector direction, float angle);

    float* getfv();                                // for the GL vector entry points
};

#endif
