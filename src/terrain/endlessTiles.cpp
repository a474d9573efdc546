// endlessTiles: which tiles are wanted at which level, and the workers that grow them.
#include "endlessTiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <queue>
#include <tuple>

#include "backgroundPriority.h"

endlessTiles::endlessTiles(const endlessWorld& w, int depth, int threads, tileReach r)
    : world(w), finestLevel(depth), limits(r)
{
    done.grown.assign(std::size_t(depth) + 1, 0);
    done.milliseconds.assign(std::size_t(depth) + 1, 0.0);
    for (int t = 0; t < std::max(1, threads); t++)
        workers.emplace_back([this] { work(); });
}

endlessTiles::~endlessTiles()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers)
        worker.join();
}

std::int64_t endlessTiles::tileOf(float x)
{
    return std::int64_t(std::floor((double(x) + endlessWorld::tileSize / 2) / endlessWorld::tileSize));
}

float endlessTiles::distanceTo(tileIndex tile, float x, float z)
{
    const double half = endlessWorld::tileSize / 2;
    const double dx = std::max(0.0, std::fabs(double(x) - double(tile.first) * endlessWorld::tileSize) - half);
    const double dz = std::max(0.0, std::fabs(double(z) - double(tile.second) * endlessWorld::tileSize) - half);
    return float(std::sqrt(dx * dx + dz * dz));
}

int endlessTiles::levelAt(const tileReach& r, int depth, float distance)
{
    if (distance <= r.fullRadius)
        return depth;
    const int coarser = int(std::ceil(std::log2(distance / r.fullRadius)));
    return std::max(std::min(r.coarsest, depth), depth - coarser);
}

void endlessTiles::follow(float x, float z, float vx, float vz)
{
    std::unique_lock<std::mutex> hold(lock);
    followHeld(x, z, vx, vz);
    hold.unlock();
    wake.notify_all();
}

bool endlessTiles::tryFollow(float x, float z, float vx, float vz)
{
    std::unique_lock<std::mutex> hold(lock, std::try_to_lock);
    if (!hold.owns_lock())
        return false;
    followHeld(x, z, vx, vz);
    hold.unlock();
    wake.notify_all();
    return true;
}

void endlessTiles::followHeld(float x, float z, float vx, float vz)
{
    const float aheadX = x + vx * limits.lookAhead;
    const float aheadZ = z + vz * limits.lookAhead;
    drop(x, z, aheadX, aheadZ);
    want(x, z, aheadX, aheadZ);
    fitWithinBytes();
}

// Drops what lies beyond dropRadius of the point; of the rest, those beyond
// growRadius grow no further, the others are wanted at the level their
// distance needs. A tile held finer than it is now wanted is left to a
// worker to keep only the points of its wanted level (what is held follows
// from where the point is and is going, not from where it was; the copy
// takes the thread that draws no time, nor its page faults).
void endlessTiles::drop(float x, float z, float aheadX, float aheadZ)
{
    for (auto t = tiles.begin(); t != tiles.end();) {
        entry& e = t->second;
        if (distanceTo(t->first, x, z) > limits.dropRadius) {
            t = tiles.erase(t);   // a worker growing it throws its work away
            done.dropped++;
            continue;
        }
        e.distance = std::min(distanceTo(t->first, x, z), distanceTo(t->first, aheadX, aheadZ));
        const int readyLevel = e.ready ? e.ready->level : -1;
        e.wanted = e.distance > limits.growRadius ? readyLevel : levelAt(e.distance);
        ++t;
    }
}

// Over the byte limit, the finest tile wanted, of those the farthest, is
// wanted a level coarser, until the tiles fit: the level of detail's own
// order (no finer tile is farther than a coarser one, but for those beyond
// growRadius, which keep what they have). A tile already held at the level
// counts as heldMargin nearer: as the point moves, or where it is going
// wavers from frame to frame, two tiles about as far off would otherwise
// trade the level back and forth, each trade a coarsening and a growth.
void endlessTiles::fitWithinBytes()
{
    if (limits.byteLimit == 0)
        return;
    std::size_t total = 0;
    for (const auto& t : tiles)
        total += bytesAt(t.second.wanted);
    typedef std::tuple<int, float, entry*> candidate;   // level wanted, distance as counted
    std::priority_queue<candidate> finest;
    const int coarsest = std::min(limits.coarsest, finestLevel);
    const auto offer = [&](entry& e) {
        if (e.wanted > coarsest)
            finest.emplace(e.wanted, e.distance - (e.ready && e.ready->level >= e.wanted ? heldMargin : 0), &e);
    };
    for (auto& t : tiles)
        offer(t.second);
    while (total > limits.byteLimit && !finest.empty()) {
        entry& e = *std::get<2>(finest.top());
        finest.pop();
        total -= bytesAt(e.wanted) - bytesAt(e.wanted - 1);
        e.wanted--;
        offer(e);
    }
}

// The tile's points of a coarser level than held: level k's points are
// every 2^(held - k)th of the finer level's.
std::shared_ptr<const endlessTiles::tileHeights> endlessTiles::coarserOf(const tileHeights& from, int level)
{
    auto coarser = std::make_shared<tileHeights>();
    coarser->tile = from.tile;
    coarser->level = level;
    const int n = coarser->points(), side = from.points();
    const int stride = 1 << (from.level - level);
    coarser->heights.resize(std::size_t(n) * std::size_t(n));
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            coarser->heights[std::size_t(i) * n + j] = from.heights[std::size_t(i) * stride * side + std::size_t(j) * stride];
    return coarser;
}

// Every tile within growRadius of the point or where it is going (and within
// dropRadius of the point) is wanted at the level its distance needs.
void endlessTiles::want(float x, float z, float aheadX, float aheadZ)
{
    const float r = limits.growRadius;
    const std::int64_t a0 = tileOf(std::min(x, aheadX) - r), a1 = tileOf(std::max(x, aheadX) + r);
    const std::int64_t b0 = tileOf(std::min(z, aheadZ) - r), b1 = tileOf(std::max(z, aheadZ) + r);
    for (std::int64_t a = a0; a <= a1; a++)
        for (std::int64_t b = b0; b <= b1; b++) {
            const tileIndex tile(a, b);
            const float d = std::min(distanceTo(tile, x, z), distanceTo(tile, aheadX, aheadZ));
            if (d > r || distanceTo(tile, x, z) > limits.dropRadius || tiles.count(tile))
                continue;
            entry& e = tiles[tile];
            e.distance = d;
            e.wanted = levelAt(d);
            e.ticket = ++tickets;
        }
}

void endlessTiles::growExactly(const std::map<tileIndex, int>& levels)
{
    std::unique_lock<std::mutex> hold(lock);
    for (auto t = tiles.begin(); t != tiles.end();) {
        const auto level = levels.find(t->first);
        if (level == levels.end()) {
            t = tiles.erase(t);
            continue;
        }
        t->second.wanted = level->second;   // a tile held finer is coarsened by a worker
        ++t;
    }
    for (const auto& level : levels)
        if (!tiles.count(level.first)) {
            entry& e = tiles[level.first];
            e.wanted = level.second;
            e.ticket = ++tickets;
        }
    wake.notify_all();
    progress.wait(hold, [this] { return running == 0 && !pending(); });
}

void endlessTiles::regrow(const endlessWorld& w)
{
    std::lock_guard<std::mutex> hold(lock);
    world = w;
    tiles.clear();   // the work on them is thrown away when it ends
}

std::shared_ptr<const endlessTiles::tileHeights> endlessTiles::ready(tileIndex tile) const
{
    std::lock_guard<std::mutex> hold(lock);
    auto t = tiles.find(tile);
    return t == tiles.end() ? nullptr : t->second.ready;
}

int endlessTiles::wantedLevel(tileIndex tile) const
{
    std::lock_guard<std::mutex> hold(lock);
    auto t = tiles.find(tile);
    return t == tiles.end() ? -1 : t->second.wanted;
}

std::map<endlessTiles::tileIndex, endlessTiles::heldTile> endlessTiles::heldTiles() const
{
    std::map<tileIndex, heldTile> all;
    std::lock_guard<std::mutex> hold(lock);
    copyHeld(all);
    return all;
}

bool endlessTiles::tryHeldTiles(std::map<tileIndex, heldTile>& all) const
{
    std::unique_lock<std::mutex> hold(lock, std::try_to_lock);
    if (!hold.owns_lock())
        return false;
    all.clear();
    copyHeld(all);
    return true;
}

void endlessTiles::copyHeld(std::map<tileIndex, heldTile>& all) const
{
    for (const auto& t : tiles)
        all.emplace_hint(all.end(), t.first, heldTile{t.second.ready, t.second.wanted});
}

std::size_t endlessTiles::held() const
{
    std::lock_guard<std::mutex> hold(lock);
    return tiles.size();
}

std::size_t endlessTiles::limit() const
{
    const std::size_t perSide = std::size_t(2 * limits.dropRadius / endlessWorld::tileSize) + 2;
    return perSide * perSide;
}

std::size_t endlessTiles::wantedBytes() const
{
    std::lock_guard<std::mutex> hold(lock);
    std::size_t total = 0;
    for (const auto& t : tiles)
        total += bytesAt(t.second.wanted);
    return total;
}

std::size_t endlessTiles::bytesAt(const tileReach& r, int level)
{
    if (level < 0)
        return 0;
    const std::size_t n = (std::size_t(1) << level) + 1;
    return n * n * r.bytesPerPoint;
}

// As want() finds them for a point that does not move.
std::size_t endlessTiles::bytesWantedAt(const tileReach& r, int depth, float x, float z)
{
    const float reach = std::min(r.growRadius, r.dropRadius);
    std::size_t total = 0;
    for (std::int64_t a = tileOf(x - reach); a <= tileOf(x + reach); a++)
        for (std::int64_t b = tileOf(z - reach); b <= tileOf(z + reach); b++) {
            const float d = distanceTo({a, b}, x, z);
            if (d <= reach)
                total += bytesAt(r, levelAt(r, depth, d));
        }
    return total;
}

endlessTiles::tally endlessTiles::figures() const
{
    std::lock_guard<std::mutex> hold(lock);
    return done;
}

void endlessTiles::finish()
{
    std::unique_lock<std::mutex> hold(lock);
    progress.wait(hold, [this] { return running == 0 && !pending(); });
}

// A tile to grow finer, or to coarsen, that no worker has yet.
bool endlessTiles::pending() const
{
    for (const auto& t : tiles)
        if (!t.second.busy && (t.second.ready ? t.second.ready->level : -1) != t.second.wanted)
            return true;
    return false;
}

// The next job: first a tile held finer than wanted, to coarsen (what it
// gives back bounds what is held); else the next level to grow, the
// coarsest any tile still lacks, nearest first; a tile with nothing yet
// starts at once at the coarsest level wanted.
bool endlessTiles::takeJob(job& next)
{
    entry* best = nullptr;
    tileIndex bestTile;
    int bestLevel = 0;
    for (auto& t : tiles) {
        entry& e = t.second;
        const int readyLevel = e.ready ? e.ready->level : -1;
        if (e.busy || readyLevel == e.wanted)
            continue;
        if (readyLevel > e.wanted) {
            best = &e;
            bestTile = t.first;
            bestLevel = e.wanted;
            break;
        }
        const int level = readyLevel < 0 ? std::min(e.wanted, limits.coarsest) : readyLevel + 1;
        if (!best || level < bestLevel || (level == bestLevel && e.distance < best->distance)) {
            best = &e;
            bestTile = t.first;
            bestLevel = level;
        }
    }
    if (!best)
        return false;
    best->busy = true;
    next.tile = bestTile;
    next.level = bestLevel;
    next.ticket = best->ticket;
    next.growth = std::move(best->growth);
    next.finer = bestLevel < (best->ready ? best->ready->level : -1) ? best->ready : nullptr;
    next.world = world;
    running++;
    return true;
}

// A worker gives way to the thread that draws: the frame never waits for a
// tile, but a tile grown meanwhile must not take the frame's core.
void endlessTiles::work()
{
    runInBackground();
    std::unique_lock<std::mutex> hold(lock);
    while (!stopping) {
        job next;
        if (!takeJob(next)) {
            wake.wait(hold);
            continue;
        }
        hold.unlock();
        grow(next);
        hold.lock();
    }
}

void endlessTiles::grow(job& next)
{
    if (next.finer) {
        publish(next, coarserOf(*next.finer, next.level), 0);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!next.growth) {
        const std::int64_t cells = std::int64_t(1) << finestLevel;
        next.growth = std::make_unique<endlessGrowth>(next.world, finestLevel, next.tile.first * cells,
                                                      next.tile.second * cells, int(cells));
    }
    next.growth->growTo(next.level);
    auto heights = std::make_shared<tileHeights>();
    heights->tile = next.tile;
    heights->level = next.level;
    heights->heights = next.growth->heights();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    publish(next, std::move(heights), took.count());
}

// The heights become the tile's, unless it was dropped (or the world
// changed) meanwhile. The growth is kept only while the tile is wanted finer:
// once at its level it would double what the tile holds, for a later
// refinement that grows it again from level 0 for a third more.
void endlessTiles::publish(job& next, std::shared_ptr<const tileHeights> heights, double milliseconds)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        running--;
        auto t = tiles.find(next.tile);
        if (t != tiles.end() && t->second.ticket == next.ticket && next.finer) {
            // Coarsened, unless wanted finer again meanwhile; the growth goes either way.
            entry& e = t->second;
            if (next.level >= e.wanted)
                e.ready = std::move(heights);
            e.busy = false;
        } else if (t != tiles.end() && t->second.ticket == next.ticket) {
            entry& e = t->second;
            e.ready = std::move(heights);
            e.busy = false;
            if (next.level < e.wanted)
                e.growth = std::move(next.growth);
            done.grown[std::size_t(next.level)]++;
            done.milliseconds[std::size_t(next.level)] += milliseconds;
        }
    }
    progress.notify_all();
}
