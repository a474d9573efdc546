// heightField: the landscape's data and its generation, with no GL: a square
// grid of 2^depth + 1 points over -50..+50 in x and z, heights grown by
// recursive midpoint displacement, then worn by a number of erosion passes,
// and two unit normals per grid cell.
#ifndef HEIGHTFIELD_H
#define HEIGHTFIELD_H

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "squareGrid.h"
#include "vertexVector.h"

class heightField {
public:
    static const int minDepth = 1;
    static const int maxDepth = 10;      // 1025 x 1025 points
    static const int defaultDepth = 4;   // 17 x 17 points

    // What the parameter keys and options may set, and the keys' steps.
    static constexpr float minDecay = 0.05f, maxDecay = 1.0f, decayStep = 0.05f;
    static constexpr float minDisplacement = 0, maxDisplacement = 500, displacementStep = 10;

    // Supplies one integer uniform over 0..32767 per call.
    typedef int (*randomSource)();
    // The first and second triangle's normal of one cell.
    typedef std::array<vertexVector, 2> cellNormals;

    float spacing;
    float decay;
    float displacement;
    squareGrid<vertexVector> vertices;   // [i][j]: x = i * spacing - 50, z = j * spacing - 50
    squareGrid<cellNormals> normals;     // [i][j] for cells 0..points()-2; the last row and column stay 0
    randomSource nextRandom;             // std::rand reduced to 15 bits unless replaced
    int erosionPasses = 0;               // droplet passes applied after growing or loading

    // Depth 4 with every point and normal (0, 0, 0, 0); parameters unset.
    heightField();

    int depth() const { return levels; }
    int points() const { return (1 << levels) + 1; }
    int cells() const { return 1 << levels; }

    // Resizes the grid for 2^depth + 1 points per side (minDepth..maxDepth),
    // sets the spacing to match and resets every point and normal.
    void setDepth(int depth);
    // A new landscape: grid reset, displacement with fresh integers, normals.
    void generate();
    // The same landscape again under the current decay and displacement: the
    // integers the last generate() drew are replayed in the same order.
    void reshape();
    // How many integers one generation draws at the current depth.
    std::size_t integersPerGeneration() const;
    // The integers the last generate() drew, in order.
    const std::vector<std::uint16_t>& drawnIntegers() const { return drawn; }

    void resetGrid();
    // One level of displacement on the square of side 2^power cells whose first
    // corner is (i0, j0); 0 <= power <= depth() and the square inside the grid.
    void deform(int power, int i0, int j0, float range, float factor);
    void makeNormals();
    void makeSea();

    float height(int i, int j) const { return vertices[i][j].y; }
    // The smooth normal at point (i, j): the normalised sum of the unit
    // normals of the (up to six) triangles that share it.
    vertexVector pointNormal(int i, int j) const;
    float lowest() const;
    float highest() const;
    // A landscape from elsewhere (a heightmap file): the grid of the depth with
    // heights[i * points() + j], and its normals. Nothing is left to replay, so
    // reshape() then grows a new landscape.
    void setHeights(int depth, const std::vector<float>& heights);

    // One more erosion pass on the landscape shown, or one fewer: the heights
    // become exactly those of the landscape grown with that many passes. False
    // with nothing changed at 0 or erosion::maxPasses.
    bool addErosionPass();
    bool removeErosionPass();
    // What seeds the erosion passes: the integers the generation drew (so
    // reshaping keeps the droplets' starts), or for loaded heights the heights.
    std::uint64_t erosionSeed() const;

    static int processRandom();
    // decay moved by steps key presses, kept on whole hundredths so that no
    // number of presses drifts, and held within minDecay..maxDecay.
    static float steppedDecay(float decay, int steps);
    // displacement moved by steps key presses, on whole units, within its limits.
    static float steppedDisplacement(float displacement, int steps);

private:
    // From this many integers (depth 8) a generation draws them on a helper thread.
    static const std::size_t drawnAheadFrom = 5 * ((std::size_t(1) << 16) - 1) / 3;

    int levels;
    std::vector<std::uint16_t> drawn;
    std::size_t replayed;
    std::size_t available;   // drawn[..available) may be replayed without waiting
    const std::atomic<std::size_t>* drawnSoFar = nullptr;   // set while a helper draws
    bool replaying;
    std::vector<float> bare;             // the heights before any erosion pass, while there are passes
    std::vector<float> beforeLastPass;   // before the last pass, while it is the last; else empty

    int nextInteger();
    std::size_t awaitDrawn() const;
    float offset(float range);
    int wrap(int index) const;
    void displaceEdge(int ti, int tj, int oi, int oj, int ai, int aj, int bi, int bj, float range,
                      int iMid, int jMid);
    void displace();
    std::vector<float> currentHeights() const;
    void putHeights(const std::vector<float>& heights);
    // Applies erosionPasses to the heights as grown or loaded, keeping those.
    void erodeFromBare();
    // Passes from..to-1 on heights, keeping the state before the last one.
    void applyPasses(std::vector<float>& heights, int from, int to);
};

#endif
