/*
 * Works on x, y and z in place: each operation overwrites the object it is called on, and the
 * arithmetic leaves w as it was. A face normal comes from two edge differences passed through
 * cross() and then normalise(), which divides by magnitude().
 */
#include "vertexVector.h"

#include <cmath>

vertexVector::vertexVector(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

void vertexVector::set(float nx, float ny, float nz) { set(nx, ny, nz, 0); }

void vertexVector::set(float nx, float ny, float nz, float nw)
{
    x = nx;
    y = ny;
    z = nz;
    w = nw;
}

vertexVector& vertexVector::operator+=(const vertexVector& other)
{
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

vertexVector& vertexVector::operator-=(const vertexVector& other)
{
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
}

vertexVector& vertexVector::operator*=(float s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

vertexVector& vertexVector::operator/=(float s)
{
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

float& vertexVector::operator[](int i)
{
    switch (i) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: return w;
    }
}

// Neither a nor b may be this object, since x is overwritten before the next lines read a.x and
// b.x.
void vertexVector::cross(const vertexVector& a, const vertexVector& b)
{
    x = a.y * b.z - b.y * a.z;
    y = a.z * b.x - b.z * a.x;
    z = a.x * b.y - b.x * a.y;
}

float vertexVector::magnitude() const
{
    // Summed in double, as the square of a large float such as 1e20 would overflow float.
    double sum = double(x) * x + double(y) * y + double(z) * z;
    return float(std::sqrt(sum));
}

void vertexVector::normalise()
{
    // A zero length divides 0 by 0 and leaves NaN, so normal() needs three points that are not on
    // one line.
    float m = magnitude();
    x /= m;
    y /= m;
    z /= m;
}

void vertexVector::normal(const vertexVector& a, const vertexVector& b, const vertexVector& c)
{
    // With a at the origin, b = (1, 0, 0) and c = (0, 0, 1), u x v is (0, 1, 0).
    vertexVector u = c;
    u -= a;
    vertexVector v = b;
    v -= a;
    cross(u, v);
    normalise();
}

void vertexVector::moveDirection(vertexVector direction, float angle)
{
    // Each step is stored before the next is computed; the order matters for rounding.
    z = float(z + std::cos(angle) * direction.z);
    x = float(x + std::sin(angle) * direction.z);
    x = float(x + std::cos(angle) * direction.x);
    z = float(z - std::sin(angle) * direction.x);
}

// Relies on y, z and w following x in memory.
float* vertexVector::getfv() { return &x; }
