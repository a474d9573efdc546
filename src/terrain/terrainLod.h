// terrainLod: the landscape as a quadtree of square chunks, each with a few
// resolutions (every 1st, 2nd, 4th ... grid point) and the geometric error of
// each, and the per-frame choice of what to draw: a pure function of the
// camera and a bound in pixels, with frustum culling. A square of chunks is
// drawn as one piece, at the finest level any of them needs, when that adds
// fewer triangles than the draws it saves cost: far away most chunks are a
// few triangles each, and each draw costs a software GL about as much as a
// few dozen triangles. No GL.
#ifndef TERRAINLOD_H
#define TERRAINLOD_H

#include <array>
#include <cstddef>
#include <vector>

class horizon;

// What the choice needs from GL's camera: column-major matrices as
// glGetDoublev returns them, and the viewport (x, y, width, height).
struct lodCamera {
    double modelview[16];
    double projection[16];
    int viewport[4];

    // A point in eye space.
    std::array<double, 3> toEye(double x, double y, double z) const
    {
        const double* m = modelview;
        return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                m[2] * x + m[6] * y + m[10] * z + m[14]};
    }
    // The near plane's distance, from the projection: n = P[14] / (P[10] - 1).
    double nearPlane() const { return projection[14] / (projection[10] - 1); }
};

class terrainLod {
public:
    static const int chunkCells = 16;   // cells per chunk side
    static const int levels = 5;        // steps 1, 2, 4, 8, 16: a chunk is 16 cells
    static constexpr float defaultPixelError = 1.0f;
    // A square drawn as one piece has at most this many cells a side.
    static constexpr int mergedCells = 64;
    // What one draw costs, in triangles, when weighing a merge.
    static constexpr int drawCost = 32;

    struct chunk {
        int i0, j0;                 // first grid point
        int span;                   // cells a side
        float low[3], high[3];      // bounding box, skirts included
        float floor;                // the lowest point of its surface, skirts left out
        float error[levels];        // largest height difference from the full grid, per level
                                    // (for a square, the largest of its chunks')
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

    // The chunks, chunksPerSide() squared of them in rows of constant i0
    // (leaves()), then the quadtree's larger squares.
    const std::vector<chunk>& chunks() const { return chunkList; }
    int chunksPerSide() const { return perSide; }
    int leaves() const { return perSide * perSide; }

    // The chunks at least partly inside the view, each with the coarsest level
    // whose error, as seen on screen from where it stands (verticalPixels),
    // is within pixelError. With merge, a square whose chunks are all in view
    // is one choice instead, at the finest of their levels, when its piece
    // stays within mergedCells and its extra triangles cost less than the
    // draws saved (drawCost each).
    // The choices come nearest first, in an order every line of sight from
    // the eye keeps: a piece it passes through first is listed first.
    std::vector<choice> select(const lodCamera& camera, float pixelError, bool merge = true) const;

    // What is drawn solid: the land's surface (not its outlines), and a sea
    // at height 0 over the whole landscape.
    struct solids {
        bool land;
        bool sea;
    };
    // The choices less those that nearer ones hide wholly from view, when
    // the view allows knowing it (else all of them), in the same order.
    // Beneath each piece's floor (its lowest point, or the sea's level) all
    // is below what is drawn: every line of sight that reaches there has
    // met something drawn before. That holds while the eye is above what is
    // drawn around it, and only for lines of sight that enter the landscape
    // from above its edge.
    std::vector<choice> withoutHidden(const lodCamera& camera, const std::vector<choice>& chosen,
                                      solids drawn) const;

    // Which sides of each piece drawn need their skirt (skirtSides bits), by
    // chunk or square index, 0 for those not drawn: of the sides with a
    // neighbour, those along which some neighbouring chunk is not drawn at
    // the same level. Pieces at one level meet on the same points, so no
    // crack opens between them; against another level, or nothing, one may.
    std::vector<int> skirtsNeeded(const std::vector<choice>& drawn) const;

    // Projected size in pixels of an error across the view at eye depth `depth`.
    static double pixelsPerUnit(const lodCamera& camera, double depth);
    // The most pixels one unit of vertical error can span on screen anywhere
    // in a box: less than pixelsPerUnit where the view looks down on it, as a
    // vertical step seen from above is foreshortened.
    static double verticalPixels(const lodCamera& camera, const float low[3], const float high[3]);
    // The largest distance from the eye to a point of a box, in eye space:
    // no fog coordinate in the box (depth or distance) is larger.
    static double farthestDistance(const lodCamera& camera, const float low[3], const float high[3]);
    // Whether a box lies at least partly inside the view frustum.
    static bool inFrustum(const lodCamera& camera, const float low[3], const float high[3]);
    // The smallest eye depth (distance along the view direction) over a box,
    // never below the near plane.
    static double nearestDepth(const lodCamera& camera, const float low[3], const float high[3]);

private:
    struct node {
        float low[3], high[3];
        int child[4];   // node indices; -1 at a leaf
        int chunk;      // the chunk or square it covers
    };
    std::vector<chunk> chunkList;
    std::vector<node> nodes;
    int perSide = 0;

    int buildNode(int ci0, int cj0, int count);
    int addSquare(int ci0, int cj0, int count, const int child[4]);
    float largestError(int ci, int cj) const;
    // The view's six clip planes, worked out once per choice.
    struct frustum {
        enum side { outside, across, inside };
        double planes[6][4];
        explicit frustum(const lodCamera& camera);
        side place(const float low[3], const float high[3]) const;
    };
    struct view {
        const lodCamera& camera;
        frustum seen;
        float pixelError;
        bool merge;
        double eye[3];   // in the landscape's coordinates
    };
    struct hiding {
        horizon& seen;
        const double* eye;
        const std::vector<int>& levelOf;   // per chunk or square: its chosen level, or -1
        const std::vector<char>& holds;    // per node: a choice at or below it
        float bottom;                      // the lowest floor
        solids drawn;
    };
    void hideFrom(int index, const hiding& h, std::vector<choice>& kept) const;
    bool eyeClearOfLand(const lodCamera& camera, const double eye[3], solids drawn) const;
    struct drawn {
        int finest;             // the finest level chosen, -1 when some chunk is out of view
        std::size_t triangles;  // surface triangles of the choices
        std::size_t draws;
    };
    std::array<int, 4> nearestFirst(const node& n, const double eye[3]) const;
    drawn visit(int index, const view& v, bool wholeInView, std::vector<choice>& chosen) const;
};

#endif
