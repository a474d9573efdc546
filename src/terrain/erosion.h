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
// What defines a pass: dropletsPerPass(side) droplets, in order, each from a
// start point drawn from a 64-bit generator (splitmix64) seeded with
// passSeed(landscapeSeed, pass): x (along i) first, then z (along j), each
// uniform over [0, side - 1). Heights are world units; distances are grid
// steps. One thread runs a pass, so its result never depends on the thread count.
#ifndef EROSION_H
#define EROSION_H

#include <cstdint>
#include <vector>

class erosionProgress;

class erosion {
public:
    static constexpr int maxPasses = 50;   // what the key and option may reach

    // Where one droplet went and what it carried off the grid.
    struct dropletTrace {
        float startX = 0, startZ = 0;   // grid coordinates: x along i, z along j
        float endX = 0, endZ = 0;       // the last position on the grid
        int steps = 0;
        bool leftGrid = false;
        double carriedOff = 0;          // world height units of sediment lost over the edge
    };

    // heights[i * side + j], points spacing world units apart; both kept by reference.
    erosion(std::vector<float>& heights, int side, float spacing);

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
    static std::uint64_t passSeed(std::uint64_t landscapeSeed, int passIndex);

private:
    std::vector<float>& h;
    int n;
    float spacing;

    float heightAt(float x, float z, float& gradX, float& gradZ) const;
    // Removes up to amount from the points within the brush around (x, z),
    // weighted by their nearness; returns what was removed.
    float erode(float x, float z, float amount);
    // Adds amount to the four corners of the cell holding (x, z), bilinearly.
    void deposit(float x, float z, float amount);
};

#endif
