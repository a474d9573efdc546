// meshFile: a landscape as a Wavefront OBJ mesh in world units. No GL.
//
// Layout: one "v x y z" per grid point, i outer and j inner, so point (i, j)
// is vertex i * points + j + 1; one "vn" per point in the same order, the
// normalised sum of the unit normals of the (up to six) triangles that share
// the point; then two faces per cell (i outer, j inner), "f a//a b//b c//c",
// split as the triangle mode draws them: (i,j) (i,j+1) (i+1,j), then
// (i+1,j+1) (i+1,j) (i,j+1). That is the drawn order reversed, counter-
// clockwise seen from above, so each face's right-hand normal points up.
#ifndef MESHFILE_H
#define MESHFILE_H

#include <cstdio>
#include <string>

#include "heightField.h"
#include "vertexVector.h"

// The smooth normal at grid point (i, j), from the field's triangle normals.
vertexVector pointNormal(const heightField& field, int i, int j);

bool writeMesh(const heightField& field, std::FILE* file, std::string& reason);

// Writes the file whole or not at all; on failure error names the path.
bool saveMesh(const heightField& field, const std::string& path, std::string& error);

#endif
