// piecePainting: copies the relief look's per-point colours and normals onto
// mesh vertices.
#include "piecePainting.h"

#include <algorithm>

namespace {
void paintVertex(meshVertex& v, const reliefLook::colour& c, const vertexVector* normal)
{
    std::copy(c.begin(), c.end(), v.colour);
    if (!normal)
        return;
    v.normal[0] = normal->x;
    v.normal[1] = normal->y;
    v.normal[2] = normal->z;
}
}

void paintPiece(const reliefLook& look, meshPiece& piece, bool gridPoints, bool keepNormals)
{
    for (meshVertex& v : piece.vertices) {
        if (gridPoints) {
            // Vertices stand on grid points: the point's colour and normal.
            const int i = look.pointIndex(v.position[0]), j = look.pointIndex(v.position[2]);
            paintVertex(v, look.pointColour(i, j), keepNormals ? nullptr : &look.smoothNormal(i, j));
        } else {
            const reliefLook::colour c = look.colourOf(v.position[1], v.normal[1]);
            std::copy(c.begin(), c.end(), v.colour);
        }
    }
    piece.painted = true;
}

// Skirts are built every frame, so the look's per-point arrays are read
// directly, not found again from each vertex's position.
void paintSkirtSide(const reliefLook& look, int gi, int gj, int di, int dj, int n, bool keepNormals,
                    std::size_t first, meshPiece& out)
{
    for (int t = 0; t <= n; t++) {
        const int i = gi + di * t, j = gj + dj * t;
        const vertexVector* normal = keepNormals ? nullptr : &look.smoothNormal(i, j);
        paintVertex(out.vertices[first + std::size_t(t)], look.pointColour(i, j), normal);
        paintVertex(out.vertices[first + std::size_t(n + 1 + t)], look.pointColour(i, j), normal);
    }
}
