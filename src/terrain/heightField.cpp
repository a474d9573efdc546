// heightField: midpoint displacement and diamond-square over a grid sized by its depth.
#include "heightField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "parallelRows.h"
#include "stepProgress.h"

namespace {
const float gridOrigin = 50.0f;   // the grid spans -50..+50 whatever the depth
const float gridSize = 100.0f;
// A generation tells its growth this often, in integers used.
const std::size_t growthReportEvery = 4096;
}

heightField::heightField()
    : nextRandom(processRandom), currentDepth(0), replayed(0), available(0), replaying(false)
{
    setDepth(defaultDepth);
}

heightField::heightField(const snapshot& taken) : heightField()
{
    setDepth(taken.depth);
    resetGrid();
    putHeights(taken.heights);
    makeNormals();
    decay = taken.decay;
    displacement = taken.displacement;
    generator = taken.generator;
    erosionPasses = taken.erosionPasses;
    grown = taken.grownBy.has_value();
    drawsFor = taken.grownBy.value_or(midpoint);
    endlessOrigin = taken.endlessOrigin;
}

heightField::snapshot heightField::takeSnapshot() const
{
    return {currentDepth, currentHeights(), decay, displacement, generator, erosionPasses, grownBy(),
            endlessOrigin};
}

heightField::snapshot heightField::endlessSquareAt(double x, double z) const
{
    snapshot taken{currentDepth, {}, decay, displacement, endless, erosionPasses, endless,
                   endlessOriginFor(currentDepth, x, z)};
    endlessGrowth square(*world(), currentDepth, taken.endlessOrigin[0], taken.endlessOrigin[1], cells());
    square.growTo(currentDepth);
    const mappedVector<float> heights = square.heights();
    taken.heights.assign(heights.begin(), heights.end());
    return taken;
}

std::array<std::int64_t, 2> heightField::endlessOriginFor(int depth, double x, double z)
{
    // The square's first point is 50 units before its centre, which is point
    // (x + 50) / spacing; so the first is x / spacing.
    const double perUnit = double(std::int64_t(1) << depth) / gridSize;
    return {std::llround(x * perUnit), std::llround(z * perUnit)};
}

std::array<double, 2> heightField::worldCentre() const
{
    if (!grown || drawsFor != endless)
        return {0, 0};
    return {double(endlessOrigin[0]) * gridSize / cells(), double(endlessOrigin[1]) * gridSize / cells()};
}

int heightField::processRandom()
{
    // Keep 15 bits so the offsets have the same 32768 steps on every platform.
    return std::rand() & 0x7FFF;
}

void heightField::setDepth(int depth)
{
    currentDepth = depth;
    spacing = gridSize / float(cells());
    vertices.resize(points());
    normals.resize(storesNormals && depth <= storedNormalsDepth ? points() : 0);
    draws.clear();
    grown = false;
    bare.clear();
    beforeLastPass.clear();
}

const char* heightField::generatorName(generatorKind kind)
{
    switch (kind) {
    case diamondSquare: return "diamond-square";
    case endless:       return "endless";
    case midpoint:      break;
    }
    return "midpoint";
}

bool heightField::generatorNamed(const std::string& name, generatorKind& kind)
{
    for (generatorKind k : {midpoint, diamondSquare, endless})
        if (name == generatorName(k)) {
            kind = k;
            return true;
        }
    return false;
}

std::size_t heightField::integersPerGeneration() const
{
    if (generator == endless)
        return 2;   // the world's seed
    if (generator == diamondSquare) {
        // One per point but the four corners.
        const std::size_t n = std::size_t(points());
        return n * n - 4;
    }
    // Five per working call; 4^k calls of side 2^(depth - k) cells, k = 0..depth-1.
    std::size_t calls = ((std::size_t(1) << (2 * currentDepth)) - 1) / 3;
    return 5 * calls;
}

std::optional<heightField::generatorKind> heightField::grownBy() const
{
    if (!grown)
        return std::nullopt;
    return drawsFor;
}

bool heightField::replayable() const
{
    return drawsFor == generator && draws.size() == integersPerGeneration();
}

void heightField::generate()
{
    const std::size_t count = integersPerGeneration();
    draws.clear();
    drawsFor = generator;
    if (count < drawnAheadFrom || std::thread::hardware_concurrency() < 2) {
        draws.reserve(count);
        replaying = false;
        displace();
        return;
    }
    // The integers do not depend on the heights: a helper thread draws them,
    // in the order one thread would, while this one displaces with those
    // already drawn, as a replay that waits for them.
    draws.resize(count);
    std::atomic<std::size_t> ready{0};
    std::thread drawer;
    try {
        drawer = std::thread([&] {
            const std::size_t batch = 4096;
            for (std::size_t k = 0; k < count; k++) {
                draws[k] = std::uint16_t(nextRandom());
                if ((k + 1) % batch == 0 || k + 1 == count)
                    ready.store(k + 1, std::memory_order_release);
            }
        });
        drawnSoFar = &ready;
        replaying = true;
        replayed = 0;
        available = 0;
        displace();
    } catch (...) {
        // No thread or memory: nothing half drawn may be replayed later, and
        // nothing may point at this call's counter once it has returned.
        if (drawer.joinable())
            drawer.join();
        endDrawing();
        draws.clear();
        throw;
    }
    drawer.join();
    endDrawing();
}

void heightField::skipGeneration()
{
    for (std::size_t k = integersPerGeneration(); k > 0; k--)
        nextRandom();
}

void heightField::endDrawing()
{
    replaying = false;
    drawnSoFar = nullptr;
}

void heightField::reshape()
{
    if (!replayable()) {
        generate();   // nothing complete to replay: a new landscape instead
        return;
    }
    replaying = true;
    replayed = 0;
    available = 0;
    displace();
    replaying = false;
}

void heightField::displace()
{
    grown = false;   // until every point is set
    if (growth)
        growth->begin(std::uint32_t(integersPerGeneration()));
    resetGrid();
    if (generator == endless)
        growEndlessSquare();
    else if (generator == diamondSquare)
        diamondSquareLevels();
    else
        deform(currentDepth, 0, 0, displacement, decay);
    grown = true;
    if (growth)
        growth->reach(std::uint32_t(integersPerGeneration()));
    erodeFromBare();
    makeNormals();
}

// Levels 1..depth, coarsest first; the header states the order of the draws.
void heightField::diamondSquareLevels()
{
    float range = displacement;
    for (int step = cells(); step >= 2; step /= 2) {
        range = range * decay;   // as in deform(): the decay applies before the level's offsets
        squareStep(step, range);
        diamondStep(step, range);
    }
}

// The world's seed from two integers, then the square of it at endlessOrigin.
void heightField::growEndlessSquare()
{
    nextInteger();
    nextInteger();
    endlessGrowth square(*world(), currentDepth, endlessOrigin[0], endlessOrigin[1], cells());
    square.growTo(currentDepth);
    const mappedVector<float> heights = square.heights();
    for (std::size_t k = 0; k < heights.size(); k++)
        vertices.data()[k].y = heights[k];
}

std::optional<endlessWorld> heightField::world() const
{
    if (drawsFor != endless || draws.size() != 2)
        return std::nullopt;
    endlessWorld w;
    w.seed = std::uint32_t(draws[0]) * 32768u + draws[1];
    w.decay = decay;
    w.displacement = displacement;
    return w;
}

// The centres of the squares of side step: each the mean of its corners plus an offset.
void heightField::squareStep(int step, float range)
{
    const int half = step / 2;
    const int last = cells();
    for (int i = half; i < last; i += step)
        for (int j = half; j < last; j += step) {
            float corners = height(i - half, j - half) + height(i - half, j + half) +
                            height(i + half, j - half) + height(i + half, j + half);
            vertices[i][j].y = corners / 4 + offset(range);
        }
}

// The midpoints of the squares' edges: each the mean of its neighbours at
// distance half that lie in the grid (the corners of the edge and the centres
// of the squares either side) plus an offset. Those neighbours are all older
// points or this level's centres, never another edge midpoint.
void heightField::diamondStep(int step, float range)
{
    const int half = step / 2;
    const int last = cells();
    for (int i = 0; i <= last; i += half)
        for (int j = (i + half) % step; j <= last; j += step) {
            float sum = 0;
            int count = 0;
            if (i >= half) {
                sum += height(i - half, j);
                count++;
            }
            if (i + half <= last) {
                sum += height(i + half, j);
                count++;
            }
            if (j >= half) {
                sum += height(i, j - half);
                count++;
            }
            if (j + half <= last) {
                sum += height(i, j + half);
                count++;
            }
            vertices[i][j].y = sum / float(count) + offset(range);
        }
}

void heightField::resetGrid()
{
    const int n = points();
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            vertices[i][j].x = i * spacing - gridOrigin;
            vertices[i][j].y = 0;
            vertices[i][j].z = j * spacing - gridOrigin;
        }
}

int heightField::nextInteger()
{
    if (growth)
        tellGrowth();
    if (replaying) {
        if (replayed == available)
            available = awaitDrawn();
        return draws[replayed++];
    }
    int r = nextRandom();
    draws.push_back(std::uint16_t(r));
    return r;
}

void heightField::tellGrowth()
{
    const std::size_t used = replaying ? replayed : draws.size();
    if (used % growthReportEvery == 0)
        growth->reach(std::uint32_t(used));
}

// How many integers can be replayed: all of them, or, while a generation's
// helper thread is drawing, those drawn so far, once there is at least one more.
std::size_t heightField::awaitDrawn() const
{
    if (!drawnSoFar)
        return draws.size();
    std::size_t ready;
    while ((ready = drawnSoFar->load(std::memory_order_acquire)) <= replayed)
        std::this_thread::yield();
    return ready;
}

float heightField::offset(float range)
{
    int r = nextInteger();
    return (r / 32767.0f) * range - range * 0.5f;
}

// Brings an outer-point index that left the grid back in, with the number of
// points per side as the period (17 at depth 4, not 16).
int heightField::wrap(int index) const
{
    if (index > cells())
        return index - points();
    if (index < 0)
        return index + points();
    return index;
}

void heightField::deform(int power, int i0, int j0, float range, float factor)
{
    if (power == 0)
        return;
    range = range * factor;   // the decay applies before this level's offsets

    int iEnd = i0 + (1 << power);
    int jEnd = j0 + (1 << power);
    int iMid = (i0 + iEnd) / 2;
    int jMid = (j0 + jEnd) / 2;
    int half = iMid - i0;

    float corners = height(i0, j0) + height(i0, jEnd) + height(iEnd, j0) + height(iEnd, jEnd);
    vertices[iMid][jMid].y = corners / 4 + offset(range);

    displaceEdge(iMid, jEnd, iMid, wrap(jEnd + half), i0, jEnd, iEnd, jEnd, range, iMid, jMid);
    displaceEdge(iMid, j0, iMid, wrap(j0 - half), i0, j0, iEnd, j0, range, iMid, jMid);
    displaceEdge(i0, jMid, wrap(i0 - half), jMid, i0, jEnd, i0, j0, range, iMid, jMid);
    displaceEdge(iEnd, jMid, wrap(iEnd + half), jMid, iEnd, jEnd, iEnd, j0, range, iMid, jMid);

    deform(power - 1, i0, j0, range, factor);
    deform(power - 1, iMid, j0, range, factor);
    deform(power - 1, i0, jMid, range, factor);
    deform(power - 1, iMid, jMid, range, factor);
}

// Edge midpoint (ti, tj): the mean of its old height and a fresh estimate from
// the outer point (oi, oj), the centre and the edge's corners (ai, aj), (bi, bj).
void heightField::displaceEdge(int ti, int tj, int oi, int oj, int ai, int aj, int bi, int bj,
                               float range, int iMid, int jMid)
{
    float d = offset(range);
    float estimate = (height(oi, oj) + height(iMid, jMid) + height(ai, aj) + height(bi, bj)) / 4 + d;
    vertices[ti][tj].y = (estimate + height(ti, tj)) / 2;
}

void heightField::makeNormals()
{
    if (normals.size() == 0)
        return;
    const int last = cells();
    parallelRows(last, last >= 128, [&](int i) {
        for (int j = 0; j < last; j++) {
            normals[i][j][0] = workedOutNormal(i, j, 0);
            normals[i][j][1] = workedOutNormal(i, j, 1);
        }
    });
}

vertexVector heightField::cellNormal(int i, int j, int t) const
{
    return normals.size() != 0 ? normals[i][j][t] : workedOutNormal(i, j, t);
}

// The one definition of a cell's normals, stored or not: w stays 0.
vertexVector heightField::workedOutNormal(int i, int j, int t) const
{
    vertexVector n;
    if (t == 0)
        n.normal(vertices[i][j], vertices[i + 1][j], vertices[i][j + 1]);
    else
        n.normal(vertices[i + 1][j + 1], vertices[i][j + 1], vertices[i + 1][j]);
    return n;
}

vertexVector heightField::pointNormal(int i, int j) const
{
    const int last = cells();
    vertexVector sum(0, 0, 0, 0);
    auto add = [&](int ci, int cj, int triangle) {
        if (ci >= 0 && cj >= 0 && ci < last && cj < last)
            sum += cellNormal(ci, cj, triangle);
    };
    add(i, j, 0);           // (i,j) is the first triangle's first corner
    add(i - 1, j, 0);       // ... its second
    add(i, j - 1, 0);       // ... its third
    add(i - 1, j - 1, 1);   // the second triangle's first corner
    add(i, j - 1, 1);       // ... its second
    add(i - 1, j, 1);       // ... its third
    sum.normalise();
    return sum;
}

float heightField::lowest() const
{
    const vertexVector* first = vertices.data();
    return std::min_element(first, first + vertices.size(),
                            [](const vertexVector& a, const vertexVector& b) { return a.y < b.y; })
        ->y;
}

float heightField::highest() const
{
    const vertexVector* first = vertices.data();
    return std::max_element(first, first + vertices.size(),
                            [](const vertexVector& a, const vertexVector& b) { return a.y < b.y; })
        ->y;
}

void heightField::setHeights(int depth, const float* heights)
{
    setDepth(depth);
    resetGrid();
    const int n = points();
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            vertices[i][j].y = heights[std::size_t(i) * n + j];
    erodeFromBare();
    makeNormals();
}

void heightField::makeSea()
{
    const int n = points();
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            if (vertices[i][j].y < 0)
                vertices[i][j].y = 0;
}

float heightField::steppedDecay(float decay, int steps)
{
    long hundredths = std::lround(decay * 100) + std::lround(decayStep * 100) * steps;
    hundredths = std::clamp(hundredths, std::lround(minDecay * 100), std::lround(maxDecay * 100));
    return float(hundredths) / 100;
}

float heightField::steppedDisplacement(float displacement, int steps)
{
    float units = float(std::lround(displacement)) + displacementStep * float(steps);
    return std::clamp(units, minDisplacement, maxDisplacement);
}
