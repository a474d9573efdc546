// endlessTiles: the tiles of an endless world around a point that moves (the
// pawn), grown on worker threads ahead of its motion: tiles near it to the
// world's depth, far ones only to the coarser level a distant view needs,
// coarse levels first, coarsened as the point moves off and dropped beyond
// a radius, so what is held stays
// bounded however far the point goes. Nobody waits for a tile: ready() gives
// the finest level grown so far, or nothing yet. A tile's heights are those
// of the world (endlessWorld), so a dropped tile grown again is the same. No GL.
#ifndef ENDLESSTILES_H
#define ENDLESSTILES_H

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "endlessWorld.h"
#include "mappedAllocator.h"

// How far things reach, in world units from the point followed (to a
// tile's nearest point): within fullRadius a tile is grown to the world's
// depth, one level less each time the distance doubles beyond, never
// below coarsest; tiles are grown out to growRadius, of where the point is
// and of where it will be lookAhead seconds on, and dropped beyond dropRadius.
// The tiles wanted take at most byteLimit bytes together (0: no bound), a
// point counted at bytesPerPoint (its height, and what its owner keeps for
// it): over that, the finest tiles wanted are wanted a level coarser, the
// farthest first, until they fit. What is held then follows from the bound
// whichever way the point goes, as much while walking as standing still.
struct tileReach {
    float fullRadius = 100;
    float growRadius = 800;
    float dropRadius = 1000;
    float lookAhead = 1;   // seconds
    int coarsest = 2;
    std::size_t byteLimit = 0;
    std::size_t bytesPerPoint = sizeof(float);
};

class endlessTiles {
public:
    // Tile (a, b): x from 100a - 50 to 100a + 50, z from 100b - 50 to 100b + 50.
    typedef std::pair<std::int64_t, std::int64_t> tileIndex;

    // One tile's heights at one level: n = 2^level + 1 points a side,
    // heights[i * n + j] at x = 100a - 50 + i * 100 / 2^level (z along j).
    struct tileHeights {
        tileIndex tile;
        int level;
        mappedVector<float> heights;
        int points() const { return (1 << level) + 1; }
    };

    // What the growth has done so far.
    struct tally {
        std::vector<std::size_t> grown;        // per level, tiles grown to it
        std::vector<double> milliseconds;      // per level, the time they took in all
        std::size_t dropped = 0;
    };

    // Grows the world's tiles at the depth on `threads` worker threads (at
    // least one); the reach's growRadius + lookAhead times the speed followed should
    // stay within dropRadius.
    endlessTiles(const endlessWorld& world, int depth, int threads, tileReach r = tileReach());
    ~endlessTiles();
    endlessTiles(const endlessTiles&) = delete;
    endlessTiles& operator=(const endlessTiles&) = delete;

    // The point is at (x, z) moving at (vx, vz) units a second: the tiles
    // within reach are wanted at their levels, those beyond dropRadius dropped.
    void follow(float x, float z, float vx, float vz);
    // The same unless a worker holds the set this moment: then nothing, and
    // false (the thread that draws does not wait on a worker given way to).
    bool tryFollow(float x, float z, float vx, float vz);
    // Drops every tile and grows the tiles of another world (the same
    // depth): a new seed or other parameters.
    void regrow(const endlessWorld& world);
    // The finest level of the tile grown so far; null before the first.
    std::shared_ptr<const tileHeights> ready(tileIndex tile) const;
    // The level the tile is wanted at, -1 when not wanted.
    int wantedLevel(tileIndex tile) const;
    // Each tile held: its finest level grown so far (null before the first)
    // and the level it is wanted at, all in one look (a frame's many tiles).
    struct heldTile {
        std::shared_ptr<const tileHeights> ready;
        int wanted = -1;
    };
    std::map<tileIndex, heldTile> heldTiles() const;
    // The same into all unless a worker holds the set this moment: then
    // false, all as it was.
    bool tryHeldTiles(std::map<tileIndex, heldTile>& all) const;
    // Returns once every wanted tile is grown to its level (tests, pictures).
    void finish();
    // Holds exactly these tiles, each at exactly its level (coarser ones
    // drop their finer points), and returns once they are: a frame drawn
    // again as it was (benchmarks). Not mixed with follow().
    void growExactly(const std::map<tileIndex, int>& levels);

    std::size_t held() const;
    // The most tiles held: all those within dropRadius of a point.
    std::size_t limit() const;
    // What the tiles wanted take at their levels, as the reach's byteLimit counts it.
    std::size_t wantedBytes() const;
    // What a tile at that level takes, so counted.
    std::size_t bytesAt(int level) const { return bytesAt(limits, level); }
    static std::size_t bytesAt(const tileReach& r, int level);
    // What the tiles around a point standing at (x, z) want at the depth,
    // so counted, whatever byteLimit says.
    static std::size_t bytesWantedAt(const tileReach& r, int depth, float x, float z);
    tally figures() const;
    int depth() const { return finestLevel; }

    // The tile holding x (or z); a point on a shared edge belongs to the higher one.
    static std::int64_t tileOf(float x);
    // The level a tile at that distance from the point followed needs.
    int levelAt(float distance) const { return levelAt(limits, finestLevel, distance); }
    static int levelAt(const tileReach& r, int depth, float distance);

private:
    struct entry {
        std::shared_ptr<const tileHeights> ready;
        std::unique_ptr<endlessGrowth> growth;   // while wanted finer and no worker has it
        int wanted = -1;
        float distance = 0;   // from the point followed or where it is going, the nearer
        bool busy = false;
        unsigned ticket = 0;  // which entry of the tile: a job for an older one is thrown away
    };
    struct job {
        tileIndex tile;
        std::unique_ptr<endlessGrowth> growth;
        int level;
        unsigned ticket;
        endlessWorld world;   // whose tile it is
        // Set to coarsen: the finer heights held, whose points level keeps.
        std::shared_ptr<const tileHeights> finer;
    };

    endlessWorld world;
    int finestLevel;
    tileReach limits;
    mutable std::mutex lock;
    std::condition_variable wake;       // work to do, or stop
    std::condition_variable progress;   // a job is done
    std::map<tileIndex, entry> tiles;
    unsigned tickets = 0;               // the last ticket given
    int running = 0;                    // jobs being grown
    bool stopping = false;
    tally done;
    std::vector<std::thread> workers;

    // What a tile held at a level counts nearer when the byte limit asks which to coarsen.
    static constexpr float heldMargin = endlessWorld::tileSize / 4;
    static float distanceTo(tileIndex tile, float x, float z);
    static std::shared_ptr<const tileHeights> coarserOf(const tileHeights& from, int level);
    void followHeld(float x, float z, float vx, float vz);
    void copyHeld(std::map<tileIndex, heldTile>& all) const;
    void want(float x, float z, float aheadX, float aheadZ);
    void drop(float x, float z, float aheadX, float aheadZ);
    void fitWithinBytes();
    bool pending() const;
    bool takeJob(job& next);
    void work();
    void grow(job& next);
    void publish(job& next, std::shared_ptr<const tileHeights> heights, double milliseconds);
};

#endif
