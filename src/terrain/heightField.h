// heightField: the landscape's data and its generation, with no GL: a square
// grid of 2^depth + 1 points over -50..+50 in x and z, heights grown by one of
// three generators, then worn by a number of erosion passes (erosion), and two
// unit normals per grid cell, stored up to storedNormalsDepth and worked out
// from the points beyond it.
//
// Both generators start from a grid of heights 0 and draw one 15-bit integer
// x each time they set a point, turned into the offset (x / 32767) * r - r / 2;
// the range r starts at the displacement and is multiplied by the decay (in
// float) before each level's first offset. What defines a landscape is the
// order of those draws:
// - midpoint: the recursive scheme of deform(), depth first, five integers
//   per square (centre, then its edge midpoints), 5 * (4^depth - 1) / 3 in all.
// - diamondSquare: level by level, for step = 2^depth, 2^(depth-1), .., 2 and
//   half = step / 2: first the square step, rows i = half, half + step, ..
//   and in each row j = half, half + step, ..: the mean of the corners
//   (i-half, j-half), (i-half, j+half), (i+half, j-half), (i+half, j+half),
//   added in that order, plus the offset; then the diamond step, rows
//   i = 0, half, 2 half, .. <= cells and in each row j = (i + half) mod step,
//   then + step, .. <= cells: the mean of those of (i-half, j), (i+half, j),
//   (i, j-half), (i, j+half) that lie in the grid, added in that order, plus
//   the offset. (2^depth + 1)^2 - 4 integers in all; the corners stay 0.
// - endless: two integers x1, x2, making the world's seed x1 * 32768 + x2;
//   the heights are that world's square of side 100 whose first point is
//   level depth's lattice point endlessOrigin (endlessWorld says how a world
//   is grown). Erosion passes do not apply to it: it has no edge for the
//   droplets to leave by, and the square is a window on land that goes on.
// The integers come from nextRandom in that order whatever the number of
// threads, so a seed gives the same landscape for ever.
#ifndef HEIGHTFIELD_H
#define HEIGHTFIELD_H

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "endlessWorld.h"
#include "squareGrid.h"
#include "vertexVector.h"

class erosionProgress;
class stepProgress;

class heightField {
public:
    static const int minDepth = 1;
    static const int maxDepth = 10;      // 1025 x 1025 points
    static const int defaultDepth = 4;   // 17 x 17 points
    // Deeper than this the cells' normals are not kept (34 MB at depth 10):
    // cellNormal works each out from its three points when asked.
    static const int storedNormalsDepth = 8;

    // What the parameter keys and options may set, and the keys' steps.
    static constexpr float minDecay = 0.05f, maxDecay = 1.0f, decayStep = 0.05f;
    static constexpr float minDisplacement = 0, maxDisplacement = 500, displacementStep = 10;
    // A landscape's parameters when nobody chose others.
    static constexpr float defaultDecay = 0.5f, defaultDisplacement = 100;

    // The generators above; midpoint is the one landscapes had first.
    enum generatorKind { midpoint, diamondSquare, endless };

    // Supplies one integer uniform over 0..32767 per call.
    typedef int (*randomSource)();
    // The first and second triangle's normal of one cell.
    typedef std::array<vertexVector, 2> cellNormals;

    float spacing;
    float decay;
    float displacement;
    squareGrid<vertexVector> vertices;   // [i][j]: x = i * spacing - 50, z = j * spacing - 50
    // [i][j] for cells 0..points()-2, the last row and column staying 0; empty
    // deeper than storedNormalsDepth, or when storesNormals is off. Read through cellNormal.
    squareGrid<cellNormals> normals;
    // Off for fields held by the hundred (an endless world's tiles): their
    // stored normals would take twice their points' memory. From the next setDepth on.
    bool storesNormals = true;
    randomSource nextRandom;             // std::rand reduced to 15 bits unless replaced
    generatorKind generator = midpoint;  // what generate() grows
    int erosionPasses = 0;               // droplet passes applied after growing or loading
    // endless: the square's first point (i, j), in level depth()'s lattice;
    // (0, 0) is tile (0, 0), over -50..+50 like the other generators' grids.
    std::array<std::int64_t, 2> endlessOrigin = {0, 0};
    // Told of the erosion passes that generate, reshape, setHeights and the
    // erosion keys' calls run, while set; not owned (a copy shares it). When
    // it asks for a stop, the pass under way is undone and no more run: the
    // heights are those of the passes done, which erosionPasses then counts,
    // and addErosionPass returns false with nothing changed.
    erosionProgress* progress = nullptr;
    // Told how far generate() and reshape() are, while set: the integers used
    // of those the generation draws (every 4096, and all at the end); not owned.
    stepProgress* growth = nullptr;
    // The threads an erosion pass may use (0: all this process may run on);
    // the heights are the same whatever it is.
    int erosionThreads = 0;

    // What the files need of a landscape, cheap to take at any depth (a
    // depth-10 copy of the whole field costs a frame many times over): the
    // heights and the facts a heightmap records.
    struct snapshot {
        int depth = defaultDepth;
        std::vector<float> heights;        // heights[i * points + j]
        float decay = 0;
        float displacement = 0;
        generatorKind generator = midpoint;
        int erosionPasses = 0;
        std::optional<generatorKind> grownBy;
        std::array<std::int64_t, 2> endlessOrigin = {0, 0};   // where an endless world's square lies
    };

    // Depth 4 with every point and normal (0, 0, 0, 0); parameters unset.
    heightField();
    // The landscape a snapshot was taken of, as its files see it: the same
    // heights (no erosion pass applied again), normals and facts; nothing to
    // replay or to take passes away from.
    explicit heightField(const snapshot& taken);

    int depth() const { return currentDepth; }
    int points() const { return (1 << currentDepth) + 1; }
    int cells() const { return 1 << currentDepth; }

    // Resizes the grid for 2^depth + 1 points per side (minDepth..maxDepth),
    // sets the spacing to match and resets every point and stored normal.
    void setDepth(int depth);
    // A new landscape: grid reset, displacement with fresh integers, normals.
    // Out of memory or threads it throws, with nothing left to replay.
    void generate();
    // Draws the integers generate() would and keeps none of them: the
    // landscapes grown next are those that would follow that generation.
    void skipGeneration();
    // The same landscape again under the current decay and displacement: the
    // integers the last generate() drew are replayed in the same order.
    void reshape();
    // True when reshape() can replay: the last generation, at this depth, with
    // this generator, drew every integer. Otherwise reshape() grows a new landscape.
    bool replayable() const;
    // The generator that grew the heights held; none for heights set by
    // setHeights() or not grown since setDepth().
    std::optional<generatorKind> grownBy() const;
    // How many integers one generation draws at the current depth with the current generator.
    std::size_t integersPerGeneration() const;
    // The integers the last generate() drew, in order.
    const std::vector<std::uint16_t>& drawnIntegers() const { return draws; }
    // The endless world the last generation with the endless generator drew,
    // under the current decay and displacement; none before one.
    std::optional<endlessWorld> world() const;
    // Whether erosion passes apply to the heights held: not to an endless world's.
    bool erodible() const { return !(grown && drawsFor == endless); }

    void resetGrid();
    // One level of displacement on the square of side 2^power cells whose first
    // corner is (i0, j0); 0 <= power <= depth() and the square inside the grid.
    void deform(int power, int i0, int j0, float range, float factor);
    // Fills the stored normals from the points; none are stored deeper than
    // storedNormalsDepth.
    void makeNormals();
    void makeSea();

    float height(int i, int j) const { return vertices[i][j].y; }
    // Cell (i, j)'s first (t = 0) or second (t = 1) triangle's unit normal,
    // stored or worked out, the same bits either way; i, j < cells().
    vertexVector cellNormal(int i, int j, int t) const;
    // The smooth normal at point (i, j): the normalised sum of the unit
    // normals of the (up to six) triangles that share it.
    vertexVector pointNormal(int i, int j) const;
    float lowest() const;
    float highest() const;
    snapshot takeSnapshot() const;
    // The endless world held (world() has one): a snapshot of its square of
    // side 100 centred on the lattice point nearest (x, z), grown for it.
    snapshot endlessSquareAt(double x, double z) const;
    // endless: the first point of the square centred on the lattice point
    // nearest (x, z), at the depth.
    static std::array<std::int64_t, 2> endlessOriginFor(int depth, double x, double z);
    // Where the heights lie in the world: the square's centre, (0, 0) but
    // for an endless world's square elsewhere.
    std::array<double, 2> worldCentre() const;
    // A landscape from elsewhere (a heightmap file): the grid of the depth with
    // heights[i * points() + j], and its normals. Nothing is left to replay, so
    // reshape() then grows a new landscape.
    void setHeights(int depth, const std::vector<float>& heights) { setHeights(depth, heights.data()); }
    // The same from the (2^depth + 1)^2 heights at `heights` (an endless tile's).
    void setHeights(int depth, const float* heights);

    // One more erosion pass on the landscape shown, or one fewer: the heights
    // become exactly those of the landscape grown with that many passes. False
    // with nothing changed at 0 or erosion::maxPasses, or when not erodible().
    bool addErosionPass();
    bool removeErosionPass();
    // What seeds the erosion passes: the integers the generation drew (so
    // reshaping keeps the droplets' starts), or for loaded heights the heights.
    std::uint64_t erosionSeed() const;

    static int processRandom();
    // The generator's name on the command line, the console and in files.
    static const char* generatorName(generatorKind kind);
    // The generator of that name; false when no generator has it.
    static bool generatorNamed(const std::string& name, generatorKind& kind);
    // decay moved by steps key presses, kept on whole hundredths so that no
    // number of presses drifts, and held within minDecay..maxDecay.
    static float steppedDecay(float decay, int steps);
    // displacement moved by steps key presses, on whole units, within its limits.
    static float steppedDisplacement(float displacement, int steps);

private:
    // From this many integers (depth 8 of midpoint, 9 of diamond-square) a
    // generation draws them on a helper thread.
    static const std::size_t drawnAheadFrom = 5 * ((std::size_t(1) << 16) - 1) / 3;

    int currentDepth;
    std::vector<std::uint16_t> draws;
    std::size_t replayed;
    std::size_t available;   // draws[..available) may be replayed without waiting
    const std::atomic<std::size_t>* drawnSoFar = nullptr;   // set while a helper draws
    bool replaying;
    generatorKind drawsFor = midpoint;   // the generator whose integers draws holds
    bool grown = false;                  // the heights are drawsFor's
    std::vector<float> bare;             // the heights before any erosion pass, while there are passes
    std::vector<float> beforeLastPass;   // before the last pass, while it is the last; else empty

    void endDrawing();
    int nextInteger();
    void tellGrowth();
    std::size_t awaitDrawn() const;
    float offset(float range);
    vertexVector workedOutNormal(int i, int j, int t) const;
    int wrap(int index) const;
    void displaceEdge(int ti, int tj, int oi, int oj, int ai, int aj, int bi, int bj, float range,
                      int iMid, int jMid);
    void displace();
    void diamondSquareLevels();
    void growEndlessSquare();
    void squareStep(int step, float range);
    void diamondStep(int step, float range);
    std::vector<float> currentHeights() const;
    void putHeights(const std::vector<float>& heights);
    // Applies erosionPasses to the heights as grown or loaded, keeping those.
    void erodeFromBare();
    // Passes from..to-1 on heights, keeping the state before the last one;
    // returns the pass that ended the run: to, or the one stopped (undone).
    int applyPasses(std::vector<float>& heights, int from, int to);
};

#endif
