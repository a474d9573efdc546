// erosion: hydraulic erosion of a square height grid by droplets, with no GL.
//
// A droplet starts at a random point, runs down the gradient with some
// inertia one grid step at a time, takes up sediment up to a capacity that
// grows with its speed, the slope and its water, drops it where it slows, runs
// uphill or the capacity falls, and loses water as it goes. It erodes through
// a small round brush and deposits on the four corners of its cell. Material
// is conserved: what leaves the heights is sediment, and sediment returns to
// the heights unless a droplet carries it over the grid's edge.
//
// What defines a pass ("tiled droplets"): dropletsPerPass(side) start points
// drawn from a 64-bit generator (splitmix64) seeded with
// passSeed(landscapeSeed, pass): x (along i) first, then z (along j), each
// the draw's top 24 bits over 2^24 times side - 1, as a float, and at most
// the float just below side - 1. A droplet belongs to the tile holding its
// start: tiles of tileSide x tileSide grid steps from (0, 0), tile (a, b)
// holding the starts with a * tileSide <= x < (a + 1) * tileSide and likewise
// b for z, numbered a * tilesPerSide + b. A tile's colour is (a mod 2) * 2 +
// (b mod 2), and a tile's m droplets, in the order drawn, are cut into
// rounds slices, slice r being droplets r * m / rounds .. (r + 1) * m /
// rounds - 1 (integer division). The pass runs rounds * 4 batches: for r =
// 0 .. rounds - 1, for colour 0 .. 3, slice r of every tile of that colour,
// each tile's droplets in order. A droplet reads and changes only points
// less than reach = lifetime + brush radius grid steps from its start along
// each axis, and the starts of two tiles of one colour are more than
// tileSide = 2 * reach apart along an axis, so the tiles of a batch share no
// point: they may run on any number of threads, in any order, with the same
// result. The sediment carried off is summed per tile in its order, then
// over the tiles in number order. A stop asked through erosionProgress is
// looked at before each batch. Heights are world units; distances are grid
// steps; the droplet's constants are in erosion.cpp.
#ifndef EROSION_H
#define EROSION_H

#include <cstddef>
#include <cstdint>
#include <vector>

class erosionProgress;

class erosion {
public:
    static constexpr int maxPasses = 50;   // what the key and option may reach
    static const char* const schemeName;    // the pass defined above, as files name it
    static constexpr int lifetime = 30;        // steps a droplet may take, one grid step each
    static constexpr int brushRadius = 3;      // grid steps
    static constexpr int reach = lifetime + brushRadius;
    static constexpr int tileSide = 2 * reach;
    static constexpr int rounds = 8;

    // Where one droplet went and what it carried off the grid.
    struct dropletTrace {
        float startX = 0, startZ = 0;   // grid coordinates: x along i, z along j
        float endX = 0, endZ = 0;       // the last position on the grid
        int steps = 0;
        bool leftGrid = false;
        double carriedOff = 0;          // world height units of sediment lost over the edge
    };

    // heights[i * side + j], points spacing world units apart; both kept by
    // reference. A pass runs on up to threads threads (0: all this process
    // may use, workCrew::availableThreads), never more than a batch's tiles.
    erosion(std::vector<float>& heights, int side, float spacing, int threads = 0);

    // One droplet from grid point (x, z), 0 <= x, z < side - 1.
    dropletTrace drop(float x, float z);
    // What one pass did.
    struct passOutcome {
        double carriedOff = 0;   // sediment carried off the grid, world height units summed over the points
        bool stopped = false;    // progress asked for a stop: the heights hold part of the pass
    };

    // One pass of the landscape seeded by landscapeSeed, its batches told to
    // progress when given, which may stop it between two batches.
    passOutcome pass(std::uint64_t landscapeSeed, int passIndex, erosionProgress* progress = nullptr);

    static std::size_t dropletsPerPass(int side);
    static int tilesPerSide(int side) { return (side - 1 + tileSide - 1) / tileSide; }
    // rounds * 4.
    static int batchesPerPass() { return rounds * 4; }
    static std::uint64_t passSeed(std::uint64_t landscapeSeed, int passIndex);

private:
    struct start {
        float x, z;
    };
    // A pass's starts grouped by tile, each tile's in the order drawn.
    struct tiledStarts {
        std::vector<start> starts;
        std::vector<std::size_t> first;   // tile t's are starts[first[t] .. first[t + 1])
    };

    // A brush point away from the edges: its place from the centre in the
    // heights, and its share of what the brush takes.
    struct brushStep {
        std::ptrdiff_t offset;
        float share;
    };

    std::vector<float>& h;
    int n;
    float spacing;
    float perSpacing;   // 1 / spacing
    int threads;
    std::vector<brushStep> wholeBrush;

    tiledStarts drawStarts(std::uint64_t landscapeSeed, int passIndex) const;
    // The tiles of each colour, in number order.
    std::vector<std::vector<int>> tilesByColour() const;
    int threadsFor(int tiles) const;

    float heightAt(float x, float z, float& gradX, float& gradZ) const;
    // Removes up to amount from the points within the brush around (x, z),
    // weighted by their nearness; returns what was removed.
    float erode(float x, float z, float amount);
    // Adds amount to the four corners of the cell holding (x, z), bilinearly.
    void deposit(float x, float z, float amount);
};

#endif
