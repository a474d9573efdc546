// terrainLod: the landscape as a quadtree of square chunks, each with a few
// resolutions (every 1st, 2nd, 4th ... grid point) and the geometric error of
// each, and the per-frame choice of what to draw: a pure function of the
// camera and a bound in pixels, with frustum culling. The viewer draws the
// adaptive choice (selectAdaptive): the grid's restricted quadtree under
// levels chosen per block, which needs no skirts; the uniform one (select)
// stays for comparison. A square of chunks is
// drawn as one piece, at the finest level any of them needs, when that adds
// fewer triangles than the draws it saves cost: far away most chunks are a
// few triangles each, and each draw costs a software GL about as much as a
// few dozen triangles. No GL.
#ifndef TERRAINLOD_H
#define TERRAINLOD_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "blockLevels.h"
#include "lodBox.h"
#include "lodCamera.h"
#include "lodFrustum.h"
#include "restrictedQuadtree.h"

class horizon;

class terrainLod {
public:
    static const int chunkCells = 16;   // cells per chunk side
    static const int levelCount = 5;    // steps 1, 2, 4, 8, 16: a chunk is 16 cells
    static constexpr float defaultPixelError = 1.0f;
    // A square drawn as one piece has at most this many cells a side.
    static constexpr int mergedCells = 64;
    // What one draw costs, in triangles, when weighing a merge.
    static constexpr int drawCost = 32;
    // Blocks per side the adaptive choice gives each a level (of at least
    // 4 cells): the same size on the ground at every depth, so that each
    // block's bound, kept at its nearest point, costs alike; a frame's
    // choice measures this many squared.
    static constexpr int levelBlocks = 64;

    // A square of the grid the quadtree holds: a chunk, or a larger square of
    // chunks.
    struct square {
        int i0, j0;                 // first grid point
        int span;                   // cells a side
        lodBox box;                 // skirts included
        float floor;                // the lowest point of its surface, skirts left out
        float error[levelCount];    // largest height difference from the full grid, per level
                                    // (for a larger square, the largest of its chunks')
        int skirts;                 // skirtSides on the sides that have a neighbour
        float skirtDepth[levelCount];
    };
    struct choice {
        int square;   // index into squares()
        int level;
        // Adaptive choices (selectAdaptive): the name of the piece's leaves
        // (restrictedQuadtree::layout); 0 for uniform levels.
        std::uint64_t layout = 0;
    };

    // Builds chunks and quadtree over a square lattice of side points, its
    // point (i, j) (x, y, z) at byteStride bytes times (i * side + j) from
    // positions; byteStride is a whole number of floats.
    void build(const float* positions, std::size_t byteStride, int side);
    // Names the last build among every build of any level of detail (0: never
    // built), so that what was chosen over an earlier one is known stale.
    std::uint64_t buildNumber() const { return built; }

    // The squares: the chunks, chunksPerSide() squared of them in rows of
    // constant i0 (leaves()), then the quadtree's larger squares.
    const std::vector<square>& squares() const { return squareList; }
    int chunksPerSide() const { return perSide; }
    int leaves() const { return perSide * perSide; }

    // The chunks at least partly inside the view, each with the coarsest level
    // whose error, as seen on screen from where it stands (verticalPixels),
    // is within pixelError. With merge, a larger square whose chunks are all
    // in view is one choice instead, at the finest of their levels, when its
    // piece stays within mergedCells and its extra triangles cost less than
    // the draws saved (drawCost each).
    // The choices come nearest first, in an order every line of sight from
    // the eye keeps: a piece it passes through first is listed first.
    std::vector<choice> select(const lodCamera& camera, float pixelError, bool merge = true) const;

    // The adaptive choice: each block (levelBlocks a side) at the coarsest
    // level of the error ladder (blockLevels) whose error, seen from where
    // it stands, is within pixelError, blocks out of view asking for
    // nothing; the grid's restricted quadtree under those levels, cut into
    // pieces: squares drawn whole, squares wholly in view up to mergedCells
    // (with merge), else chunks. Each choice's level is the colour band of
    // its finest block's level (levelBand); its layout names its leaves.
    // levels receives the blocks' levels, which the pieces' leaves are found
    // by. Any bound; same order as select.
    std::vector<choice> selectAdaptive(const lodCamera& camera, float pixelError, blockLevels& levels,
                                       bool merge = true) const;
    // The land triangles adaptive choices draw under the levels they were chosen with.
    std::size_t adaptiveTriangles(const std::vector<choice>& chosen, const blockLevels& levels) const;
    // The triangulation the adaptive choice cuts.
    const restrictedQuadtree& adaptive() const { return tree; }
    // The band of levels a block's ladder level is shown in: 0 when exact.
    static int levelBand(int ladderLevel);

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
                                      solids solid) const;

    // Which sides of each piece drawn need their skirt (skirtSides bits), by
    // square index, 0 for those not drawn: of the sides with a neighbour,
    // those along which some neighbouring chunk is not drawn at the same
    // level. Pieces at one level meet on the same points, so no crack opens
    // between them; against another level, or nothing, one may.
    std::vector<int> skirtsNeeded(const std::vector<choice>& chosen) const;

    // Projected size in pixels of an error across the view at eye depth `depth`.
    static double pixelsPerUnit(const lodCamera& camera, double depth);
    // The most pixels one unit of vertical error can span on screen anywhere
    // in a box: less than pixelsPerUnit where the view looks down on it, as a
    // vertical step seen from above is foreshortened.
    static double verticalPixels(const lodCamera& camera, const lodBox& box);
    // The largest distance from the eye to a point of a box, in eye space:
    // no fog coordinate in the box (depth or distance) is larger.
    static double farthestDistance(const lodCamera& camera, const lodBox& box);
    // Whether a box lies at least partly inside the view frustum.
    static bool inFrustum(const lodCamera& camera, const lodBox& box);
    // The smallest eye depth (distance along the view direction) over a box,
    // never below the near plane.
    static double nearestDepth(const lodCamera& camera, const lodBox& box);

private:
    struct node {
        lodBox box;
        int child[4];   // node indices; -1 at a leaf
        int square;     // the square it covers
    };
    std::vector<square> squareList;
    std::vector<node> nodes;
    restrictedQuadtree tree;
    // Per square, the layout last found for it and the levels of the blocks
    // it depended on: while those stay, a steady view finds each piece's
    // layout without walking its leaves again.
    struct knownLayout {
        std::uint64_t levels = 0;
        std::uint64_t layout = 0;
    };
    mutable std::vector<knownLayout> layouts;
    std::uint64_t layoutOf(const square& c, int index, const blockLevels& levels) const;
    // Layers of boxes over the blocks: layer 0 the blocks' own, each next
    // one's boxes holding 2 x 2 of the one before's, the last one's all.
    struct boxLayer {
        int side;
        std::vector<lodBox> boxes;   // rows of constant i
    };
    std::vector<boxLayer> blockLayers;
    int blockCells = 1, blocksPerSide = 0;
    void measureBlocks(const float* positions, std::size_t byteStride, int side);
    void measureBlockLayers();
    int perSide = 0;
    std::uint64_t built = 0;

    int sidesWithNeighbour(int ci0, int cj0, int count) const;
    void hangSkirts(square& s, int ci0, int cj0, int count) const;
    int buildNode(int ci0, int cj0, int count);
    int addSquare(int ci0, int cj0, int count, const int child[4]);
    float largestError(int ci, int cj) const;
    struct view {
        const lodCamera& camera;
        lodFrustum frustum;
        float pixelError;
        bool merge;
        double eye[3];   // in the landscape's coordinates
    };
    struct hiding {
        horizon& seen;
        const double* eye;
        const std::vector<choice>& chosen;
        const std::vector<int>& choiceOf;  // per square: the index of its choice, or -1
        const std::vector<char>& holds;    // per node: a choice at or below it
        float bottom;                      // the lowest floor
        solids solid;
    };
    std::vector<int> chosenIndices(const std::vector<choice>& chosen) const;
    std::vector<char> nodesHolding(const std::vector<int>& choiceOf) const;
    void excludeBeyondEdges(horizon& seen, const double eye[3], float bottom, solids solid) const;
    void hideFrom(int index, const hiding& h, std::vector<choice>& kept) const;
    bool eyeClearOfLand(const lodCamera& camera, const double eye[3], solids solid) const;
    // What a visit chose below a node comes to.
    struct visitTally {
        int finest;             // the finest level chosen, -1 when some chunk is out of view
        std::size_t triangles;  // surface triangles of the choices
        std::size_t draws;
    };
    std::array<int, 4> nearestFirst(const node& n, const double eye[3]) const;
    visitTally visit(int index, const view& v, bool wholeInView, std::vector<choice>& chosen) const;
    void levelsFor(const lodCamera& camera, float pixelError, blockLevels& levels) const;
    struct blockView {
        const lodCamera& camera;
        const lodFrustum& frustum;
        float pixelError;
    };
    void levelsWithin(const blockView& v, std::size_t layer, int a, int b, bool wholeInView,
                      blockLevels& levels) const;
    struct adaptiveView {
        const lodFrustum& frustum;
        const blockLevels& levels;
        bool merge;
        const double* eye;
    };
    void choosePieces(int index, const adaptiveView& v, bool wholeInView, std::vector<choice>& chosen) const;
};

#endif
