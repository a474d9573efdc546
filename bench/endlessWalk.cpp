// Not a benchmark of frames: the endless world's tile set followed by a
// scripted walk in real time, with no window: 60 frames a second at 50 units
// a second, straight along x for the first half, then turning (a circle of
// radius 300) for the second. Prints, per depth: frames at which the tile
// under the walker, or any tile within 100 units of it, was not yet grown to
// its wanted level (so a frame would draw it coarser than when fully grown),
// the longest such run, tiles grown and dropped, growth time per level, the
// tiles held and resident memory every 15 s, and the peak at 15 s against
// the peak at the end.
// Usage: endless-walk [SECONDS [DEPTH ...]]   (default 120 s, depths 8 and 10)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "endlessTiles.h"

namespace {
const double speed = 50;         // world units a second, the pawn's
const double frameSeconds = 1.0 / 60;
const double turnRadius = 300;   // of the second half's circle

// A line of /proc/self/status in megabytes: VmRSS now, VmHWM the peak.
double statusMegabytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + std::strlen(key)) / 1024;
    return 0;
}

double residentMegabytes() { return statusMegabytes("VmRSS:"); }
double peakMegabytes() { return statusMegabytes("VmHWM:"); }

struct place {
    double x, z, vx, vz;
};

// Where the walker is t seconds in: straight on, then round a circle whose
// tangent is the straight line's end.
place walkAt(double t, double seconds)
{
    const double half = seconds / 2;
    if (t <= half)
        return {speed * t, 0, speed, 0};
    const double angle = speed * (t - half) / turnRadius;
    const double cx = speed * half, cz = turnRadius;
    return {cx + turnRadius * std::sin(angle), cz - turnRadius * std::cos(angle), speed * std::cos(angle),
            speed * std::sin(angle)};
}

// Whether some tile within 100 units of the walker lacks its wanted level.
bool behind(const endlessTiles& tiles, const place& p)
{
    for (std::int64_t a = endlessTiles::tileOf(float(p.x - 100)); a <= endlessTiles::tileOf(float(p.x + 100)); a++)
        for (std::int64_t b = endlessTiles::tileOf(float(p.z - 100)); b <= endlessTiles::tileOf(float(p.z + 100));
             b++) {
            const int wanted = tiles.wantedLevel({a, b});
            if (wanted < 0)
                continue;
            auto ready = tiles.ready({a, b});
            if (!ready || ready->level < wanted)
                return true;
        }
    return false;
}

void walk(int depth, double seconds)
{
    endlessWorld world;
    world.seed = 42;
    const int threads = 2;
    endlessTiles tiles(world, depth, threads);
    const int frames = int(seconds / frameSeconds);
    int late = 0, longestLate = 0, run = 0, underMissing = 0;
    double peakAt15 = 0;
    std::printf("depth %d, %d worker threads, %.0f s\n  time  tiles held  resident MB\n", depth, threads, seconds);
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f++) {
        const double t = f * frameSeconds;
        std::this_thread::sleep_until(start + std::chrono::duration<double>(t));
        const place p = walkAt(t, seconds);
        tiles.follow(float(p.x), float(p.z), float(p.vx), float(p.vz));
        if (!tiles.ready({endlessTiles::tileOf(float(p.x)), endlessTiles::tileOf(float(p.z))}))
            underMissing++;
        const bool isLate = behind(tiles, p);
        late += isLate;
        run = isLate ? run + 1 : 0;
        longestLate = std::max(longestLate, run);
        if (f % int(15 / frameSeconds) == 0 && f > 0)
            std::printf("  %4.0f  %10zu  %11.1f\n", t, tiles.held(), residentMegabytes());
        if (t <= 15)
            peakAt15 = peakMegabytes();
    }
    std::printf("  %4.0f  %10zu  %11.1f\n", seconds, tiles.held(), residentMegabytes());
    const endlessTiles::tally done = tiles.figures();
    std::printf("  frames %d; with a tile within 100 units short of its level: %d (%.2f %%), longest run %d "
                "frames; with nothing under the walker: %d\n",
                frames, late, 100.0 * late / frames, longestLate, underMissing);
    std::size_t grown = 0;
    for (std::size_t l = 0; l < done.grown.size(); l++)
        grown += done.grown[l];
    std::printf("  tiles grown (a level each) %zu, dropped %zu, held at most %zu\n", grown, done.dropped,
                tiles.limit());
    std::printf("  level  grown  ms each\n");
    for (std::size_t l = 0; l < done.grown.size(); l++)
        if (done.grown[l] > 0)
            std::printf("  %5zu  %5zu  %7.3f\n", l, done.grown[l], done.milliseconds[l] / double(done.grown[l]));
    std::printf("  peak resident: %.1f MB after 15 s, %.1f MB at the end (ratio %.3f)\n\n", peakAt15,
                peakMegabytes(), peakMegabytes() / peakAt15);
}
}

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 120;
    std::vector<int> depths;
    for (int k = 2; k < argc; k++)
        depths.push_back(std::atoi(argv[k]));
    if (depths.empty())
        depths = {8, 10};
    for (int depth : depths)
        walk(depth, seconds);
    return 0;
}
