// terrainLod: the landscape as a quadtree of square chunks, each with a few
// resolutions (every 1st, 2nd, 4th ... grid point) and the geometric error of
// each, and the per-frame choice of what to draw: a pure function of the
// camera and a bound in pixels, with frustum culling. No GL.
#ifndef TERRAINLOD_H
#define TERRAINLOD_H

#include <cstddef>
#include <vector>

// What the choice needs from GL's camera: column-major matrices as
// glGetDoublev returns them, and the viewport (x, y, width, height).
struct lodCamera {
    double modelview[16];
    double projection[16];
    int viewport[4];
};

class terrainLod {
public:
    static const int chunkCells = 32;   // cells per chunk side
    static const int levels = 6;        // steps 1, 2, 4, 8, 16, 32
    static constexpr float defaultPixelError = 1.0f;

    struct chunk {
        int i0, j0;                 // first grid point
        float low[3], high[3];      // bounding box, skirts included
        float error[levels];        // largest height difference from the full grid, per level
        int skirts;                 // skirtSides on the sides that have a neighbour
        float skirtDepth[levels];
    };
    struct choice {
        int chunk;
        int level;
    };

    // Builds chunks and quadtree over a square lattice of side points, its
    // point (i, j) at positions[(i * side + j) * stride .. + 2] (x, y, z).
    void build(const float* positions, std::size_t stride, int side);

    const std::vector<chunk>& chunks() const { return chunkList; }
    int chunksPerSide() const { return perSide; }

    // The chunks at least partly inside the view, each with the coarsest level
    // whose error, as seen on screen from where it stands (verticalPixels),
    // is within pixelError.
    std::vector<choice> select(const lodCamera& camera, float pixelError) const;

    // Projected size in pixels of an error across the view at eye depth `depth`.
    static double pixelsPerUnit(const lodCamera& camera, double depth);
    // The most pixels one unit of vertical error can span on screen anywhere
    // in a box: less than pixelsPerUnit where the view looks down on it, as a
    // vertical step seen from above is foreshortened.
    static double verticalPixels(const lodCamera& camera, const float low[3], const float high[3]);
    // Whether a box lies at least partly inside the view frustum.
    static bool inFrustum(const lodCamera& camera, const float low[3], const float high[3]);
    // The smallest eye depth (distance along the view direction) over a box,
    // never below the near plane.
    static double nearestDepth(const lodCamera& camera, const float low[3], const float high[3]);

private:
    struct node {
        float low[3], high[3];
        int child[4];   // node indices; -1 at a leaf
        int chunk;      // chunk index at a leaf, else -1
    };
    std::vector<chunk> chunkList;
    std::vector<node> nodes;
    int perSide = 0;

    int buildNode(int ci0, int cj0, int count);
    void visit(int index, const lodCamera& camera, float pixelError,
               std::vector<choice>& chosen) const;
};

#endif
