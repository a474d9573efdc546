// erosion: the droplet loop, its bilinear height and gradient, the brush.
#include "erosion.h"

#include "erosionProgress.h"
#include "workCrew.h"

#include <algorithm>
#include <cmath>

namespace {
// Per step unless said otherwise; dimensionless where no unit is given.
const float inertia = 0.05f;          // share of the old direction kept
const float capacityFactor = 4.0f;    // sediment per unit of slope x speed x water
const float minSlope = 0.01f;         // flat ground still carries a little
const float depositRate = 0.3f;       // share of the excess sediment dropped
const float erodeRate = 0.3f;         // share of the spare capacity taken up
const float evaporation = 0.01f;      // share of the water lost
const float gravity = 4.0f;           // speed^2 gained per unit of slope fallen
const float initialSpeed = 1.0f;
const float initialWater = 1.0f;
const int lifetime = erosion::lifetime;
const int brushRadius = erosion::brushRadius;

struct brushPoint {
    int di, dj;
    float weight;   // brushRadius - distance, so nearer points give more
};

// The points within the brush around a grid point, weights not yet normalised.
const std::vector<brushPoint>& brush()
{
    static const std::vector<brushPoint> points = [] {
        std::vector<brushPoint> made;
        for (int di = -brushRadius; di <= brushRadius; di++)
            for (int dj = -brushRadius; dj <= brushRadius; dj++) {
                float distance = std::sqrt(float(di * di + dj * dj));
                if (distance < brushRadius)
                    made.push_back({di, dj, brushRadius - distance});
            }
        return made;
    }();
    return points;
}

// splitmix64: small, fast and fully defined, so a pass is the same everywhere.
struct splitMix {
    std::uint64_t state;

    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform over [0, 1), from the top 24 bits.
    double unit() { return double(next() >> 40) * (1.0 / 16777216.0); }
};
}

const char* const erosion::schemeName = "tiled droplets";

erosion::erosion(std::vector<float>& heights, int side, float spacing, int threads)
    : h(heights), n(side), spacing(spacing), perSpacing(1 / spacing), threads(threads)
{
    // The shares as erode would work them out with every point inside, in the same order.
    float total = 0;
    for (const brushPoint& p : brush())
        total += p.weight;
    for (const brushPoint& p : brush())
        wholeBrush.push_back({std::ptrdiff_t(p.di) * n + p.dj, p.weight / total});
}

std::size_t erosion::dropletsPerPass(int side)
{
    return std::max<std::size_t>(1, std::size_t(side) * std::size_t(side) / 4);
}

std::uint64_t erosion::passSeed(std::uint64_t landscapeSeed, int passIndex)
{
    splitMix mix{landscapeSeed ^ (std::uint64_t(passIndex) * 0xD1B54A32D192ED03ull)};
    return mix.next();
}

erosion::passOutcome erosion::pass(std::uint64_t landscapeSeed, int passIndex, erosionProgress* progress)
{
    const tiledStarts tiled = drawStarts(landscapeSeed, passIndex);
    const std::vector<std::vector<int>> colours = tilesByColour();
    std::vector<double> carriedOff(tiled.first.size() - 1, 0.0);
    workCrew crew(threadsFor(int(colours[0].size())));
    passOutcome outcome;
    if (progress)
        progress->beginPass(batchesPerPass());
    for (int round = 0; round < rounds; round++)
        for (const std::vector<int>& tiles : colours) {
            if (progress && progress->stopRequested()) {
                outcome.stopped = true;
                return outcome;
            }
            crew.run(int(tiles.size()), [&](int k) {
                const int tile = tiles[std::size_t(k)];
                const std::size_t begin = tiled.first[tile], count = tiled.first[tile + 1] - begin;
                double carried = carriedOff[tile];   // summed here: the tiles' sums share cache lines
                for (std::size_t d = begin + count * round / rounds; d < begin + count * (round + 1) / rounds; d++)
                    carried += drop(tiled.starts[d].x, tiled.starts[d].z).carriedOff;
                carriedOff[tile] = carried;
            });
            if (progress)
                progress->endBatch();
        }
    for (double tile : carriedOff)
        outcome.carriedOff += tile;
    return outcome;
}

// Drawn in order, then grouped by tile keeping that order (a counting sort).
erosion::tiledStarts erosion::drawStarts(std::uint64_t landscapeSeed, int passIndex) const
{
    splitMix random{passSeed(landscapeSeed, passIndex)};
    const float last = float(n - 1);
    const float below = std::nextafter(last, 0.0f);   // a start must have a cell to its +x and +z
    auto coordinate = [&] { return std::min(float(random.unit() * (n - 1)), below); };
    const int side = tilesPerSide(n);
    auto tileOf = [&](const start& s) { return int(s.x) / tileSide * side + int(s.z) / tileSide; };
    std::vector<start> drawn(dropletsPerPass(n));
    for (start& s : drawn) {
        s.x = coordinate();
        s.z = coordinate();
    }
    tiledStarts tiled;
    tiled.first.assign(std::size_t(side) * side + 1, 0);
    for (const start& s : drawn)
        tiled.first[tileOf(s) + 1]++;
    for (std::size_t t = 1; t < tiled.first.size(); t++)
        tiled.first[t] += tiled.first[t - 1];
    std::vector<std::size_t> placed(tiled.first.begin(), tiled.first.end() - 1);
    tiled.starts.resize(drawn.size());
    for (const start& s : drawn)
        tiled.starts[placed[tileOf(s)]++] = s;
    return tiled;
}

std::vector<std::vector<int>> erosion::tilesByColour() const
{
    const int side = tilesPerSide(n);
    std::vector<std::vector<int>> colours(4);
    for (int a = 0; a < side; a++)
        for (int b = 0; b < side; b++)
            colours[(a % 2) * 2 + b % 2].push_back(a * side + b);
    return colours;
}

int erosion::threadsFor(int tiles) const
{
    const int wanted = threads > 0 ? threads : workCrew::availableThreads();
    return std::max(1, std::min(wanted, tiles));
}

// The height at (x, z) from the four corners of its cell, and the gradient
// (world units per grid step) along x and z.
inline float erosion::heightAt(float x, float z, float& gradX, float& gradZ) const
{
    const int ci = int(x), cj = int(z);
    const float u = x - float(ci), v = z - float(cj);
    const std::size_t at = std::size_t(ci) * std::size_t(n) + std::size_t(cj);
    const float h00 = h[at], h01 = h[at + 1], h10 = h[at + n], h11 = h[at + n + 1];
    gradX = (h10 - h00) * (1 - v) + (h11 - h01) * v;
    gradZ = (h01 - h00) * (1 - u) + (h11 - h10) * u;
    return h00 * (1 - u) * (1 - v) + h10 * u * (1 - v) + h01 * (1 - u) * v + h11 * u * v;
}

inline float erosion::erode(float x, float z, float amount)
{
    if (amount <= 0)
        return 0;
    const int ci = int(x + 0.5f), cj = int(z + 0.5f);   // the nearest grid point (x, z >= 0)
    float* centre = &h[std::size_t(ci) * std::size_t(n) + std::size_t(cj)];
    const bool whole = ci >= brushRadius && cj >= brushRadius && ci + brushRadius < n &&
                       cj + brushRadius < n;
    float removed = 0;
    if (whole) {
        for (const brushStep& p : wholeBrush) {
            const float taken = amount * p.share;
            centre[p.offset] -= taken;
            removed += taken;
        }
        return removed;
    }
    auto inside = [&](const brushPoint& p) {
        const int i = ci + p.di, j = cj + p.dj;
        return i >= 0 && j >= 0 && i < n && j < n;
    };
    const std::vector<brushPoint>& points = brush();
    // Near an edge the points off the grid are left out and the rest share the amount.
    float total = 0;
    for (const brushPoint& p : points)
        if (inside(p))
            total += p.weight;
    for (const brushPoint& p : points)
        if (inside(p)) {
            const float taken = amount * (p.weight / total);
            centre[std::ptrdiff_t(p.di) * n + p.dj] -= taken;
            removed += taken;
        }
    return removed;
}

inline void erosion::deposit(float x, float z, float amount)
{
    const int ci = int(x), cj = int(z);
    const float u = x - float(ci), v = z - float(cj);
    const std::size_t at = std::size_t(ci) * std::size_t(n) + std::size_t(cj);
    h[at] += amount * (1 - u) * (1 - v);
    h[at + n] += amount * u * (1 - v);
    h[at + 1] += amount * (1 - u) * v;
    h[at + n + 1] += amount * u * v;
}

erosion::dropletTrace erosion::drop(float x, float z)
{
    dropletTrace trace;
    trace.startX = x;
    trace.startZ = z;
    float dirX = 0, dirZ = 0, speed = initialSpeed, water = initialWater, sediment = 0;
    for (int step = 0; step < lifetime; step++) {
        float gradX, gradZ;
        const float here = heightAt(x, z, gradX, gradZ);
        dirX = dirX * inertia - gradX * (1 - inertia);
        dirZ = dirZ * inertia - gradZ * (1 - inertia);
        const float length = std::sqrt(dirX * dirX + dirZ * dirZ);
        if (length == 0)
            break;   // still water on flat ground
        const float inverse = 1 / length;
        dirX *= inverse;
        dirZ *= inverse;
        const float nextX = x + dirX, nextZ = z + dirZ;
        if (nextX < 0 || nextZ < 0 || nextX >= n - 1 || nextZ >= n - 1) {
            trace.leftGrid = true;
            trace.carriedOff = sediment;
            sediment = 0;
            break;
        }
        float unusedX, unusedZ;
        const float fall = here - heightAt(nextX, nextZ, unusedX, unusedZ);   // world units
        const float slope = fall * perSpacing;
        const float capacity = std::max(slope, minSlope) * speed * water * capacityFactor * spacing;
        if (fall < 0) {
            // Uphill: fill the hollow behind with what it carries, up to the step.
            const float amount = std::min(-fall, sediment);
            deposit(x, z, amount);
            sediment -= amount;
        } else if (sediment > capacity) {
            const float amount = (sediment - capacity) * depositRate;
            deposit(x, z, amount);
            sediment -= amount;
        } else {
            // Never deeper than the fall, so a droplet cannot dig a pit below where it goes.
            sediment += erode(x, z, std::min((capacity - sediment) * erodeRate, fall));
        }
        speed = std::sqrt(std::max(0.0f, speed * speed + slope * gravity));
        water *= 1 - evaporation;
        x = nextX;
        z = nextZ;
        trace.steps++;
    }
    if (sediment > 0)
        deposit(x, z, sediment);   // what is left settles where the droplet ends
    trace.endX = x;
    trace.endZ = z;
    return trace;
}
