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

bool writeMesh(const heightField& field, std::FILE* file, std::string& reason);
// As writeMesh, coloured: "mtllib <stem>.mtl" after the header, one "vt u v"
// per point in the same order (the centre of its pixel in the colour map:
// u = (i + 0.5) / points, v = 1 - (j + 0.5) / points), "usemtl landscape",
// and faces "f a/a/a b/b/b c/c/c". The stem's folder is left out of the names.
bool writeMesh(const heightField& field, std::FILE* file, const std::string& stem, std::string& reason);
// The material "landscape", its diffuse colour taken from <stem>-colour.png.
bool writeMaterial(std::FILE* file, const std::string& stem, std::string& reason);
// The relief look's colour of each point as an 8-bit RGB PNG, one pixel per
// point: column i (x from -50 on the left), row j (z from -50 in the first row).
bool writeColourMap(const heightField& field, std::FILE* file, std::string& reason);
// FILE.obj coloured, with FILE.mtl and FILE-colour.png beside it, each whole or not at all.
bool saveColouredMesh(const heightField& field, const std::string& path, std::string& error);

// Writes the file whole or not at all; on failure error names the path.
bool saveMesh(const heightField& field, const std::string& path, std::string& error);

#endif
