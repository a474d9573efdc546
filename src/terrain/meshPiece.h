// meshPiece: the arrays one piece of the landscape is drawn from, as the mesh
// builds them (their layouts are in terrainMesh.h), without GL.
#ifndef MESHPIECE_H
#define MESHPIECE_H

#include <cstddef>
#include <cstdint>

#include "mappedAllocator.h"

struct meshVertex {
    float position[3];
    float normal[3];
    std::uint8_t colour[4];   // (0,0,255,255) blue or (0,255,0,255) green
};

struct meshPiece {
    // Mapped of their own when large: pieces are built and freed by the
    // hundred as the view moves.
    mappedVector<meshVertex> vertices;
    mappedVector<std::uint32_t> triangles;   // indexed pieces; empty for whole flat ones
    mappedVector<std::uint32_t> lines;       // outline pieces
    bool flatShaded = false;                // the last vertex of each primitive counts
    std::size_t surfaceTriangles = 0;       // the land's triangles, an outline piece's too
    std::size_t allTriangles = 0;           // those drawn as triangles: 0 for outline pieces
    // Names this piece among every piece the mesh has built, never reused: the
    // renderer keys what it keeps for the piece by it. Once a level-of-detail
    // piece is compiled its arrays may be released: GL holds a copy.
    std::uint64_t id = 0;
    bool painted = false;                   // per-vertex relief colours and smooth normals

    std::size_t triangleCount() const { return allTriangles; }
    std::size_t bytes() const
    {
        return vertices.capacity() * sizeof(meshVertex) +
               (triangles.capacity() + lines.capacity()) * sizeof(std::uint32_t);
    }
};

#endif
