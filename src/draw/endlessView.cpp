// endlessView: which tiles a frame draws and drawing them side by side;
// the builders that make their drawings are in endlessViewBuilders.cpp, the
// requests the frame makes of them in endlessViewRequests.cpp.
#include "endlessView.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "lodFrustum.h"

endlessView::endlessView(const endlessWorld& w, int d, std::array<double, 2> c, int threads, tileReach reach)
    : buildBytes(2 * buildBytesOf(d, style{pieceKind::smooth})), world(w), depth(d), centre(c),
      grown(w, d, threads, reach), pawnX(c[0]), pawnZ(c[1])
{
    for (float range : world.ranges(depth))
        highest += range / 2;
    for (int b = 0; b < std::max(1, threads); b++)
        builders.emplace_back([this] { build(); });
}

endlessView::~endlessView()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& builder : builders)
        builder.join();
}

tileReach endlessView::reachAt(int depth)
{
    tileReach reach;
    reach.bytesPerPoint = bytesPerPoint;
    const float half = endlessWorld::tileSize / 2;
    for (const std::array<float, 2>& at : {std::array<float, 2>{0, 0}, {half, 0}, {half, half}})
        reach.byteLimit = std::max(reach.byteLimit, endlessTiles::bytesWantedAt(reach, depth, at[0], at[1]));
    return reach;
}

// Per point: the field's (16 bytes) and the levels of detail's (4); the
// Bezier mode's samples (24) and their edges (3); the relief look's
// colours and normals (20); the tile grown again to light its border (6)
// for either of those.
std::size_t endlessView::buildBytesOf(int level, const style& look)
{
    const bool smooth = look.mode == pieceKind::smooth;
    const std::size_t perPoint = 20 + (smooth ? 27 : 0) + (look.relief ? 20 : 0) + (smooth || look.relief ? 6 : 0);
    const std::size_t n = (std::size_t(1) << level) + 1;
    return n * n * perPoint;
}

std::size_t endlessView::mostBytesBuilding()
{
    std::lock_guard<std::mutex> hold(lock);
    return mostBuilding;
}

bool endlessView::shows(const endlessWorld& w, int d, std::array<double, 2> c) const
{
    return w.seed == world.seed && w.decay == world.decay && w.displacement == world.displacement && d == depth &&
           c == centre;
}

// The set is told at once unless a worker holds it: then by the first
// frame that finds it free, or finish().
void endlessView::follow(double x, double z, float vx, float vz)
{
    pawnX = x;
    pawnZ = z;
    pawnVelocity = {vx, vz};
    followPending = true;
    followAgain(false);
}

void endlessView::followAgain(bool wait)
{
    if (!followPending)
        return;
    if (wait)
        grown.follow(float(pawnX), float(pawnZ), pawnVelocity[0], pawnVelocity[1]);
    followPending = !wait && !grown.tryFollow(float(pawnX), float(pawnZ), pawnVelocity[0], pawnVelocity[1]);
}

std::array<float, 2> endlessView::offsetOf(tileIndex tile) const
{
    return {float(double(tile.first) * endlessWorld::tileSize - centre[0]),
            float(double(tile.second) * endlessWorld::tileSize - centre[1])};
}

// From the pawn to the tile's nearest point.
float endlessView::distanceTo(tileIndex tile) const
{
    const double half = endlessWorld::tileSize / 2;
    const double dx = std::max(0.0, std::fabs(pawnX - double(tile.first) * endlessWorld::tileSize) - half);
    const double dz = std::max(0.0, std::fabs(pawnZ - double(tile.second) * endlessWorld::tileSize) - half);
    return float(std::sqrt(dx * dx + dz * dz));
}

int endlessView::levelShown(tileIndex tile) const
{
    const auto found = shown.find(tile);
    return found == shown.end() ? -1 : found->second->level;
}

const heightField* endlessView::fieldOf(tileIndex tile) const
{
    const auto found = shown.find(tile);
    return found == shown.end() ? nullptr : &found->second->field;
}

const terrainDrawing* endlessView::drawingOf(tileIndex tile) const
{
    const auto found = shown.find(tile);
    return found == shown.end() ? nullptr : &found->second->drawing;
}

std::vector<GLuint> endlessView::listNames(tileIndex tile) const
{
    const auto found = shown.find(tile);
    return found == shown.end() ? std::vector<GLuint>() : found->second->drawing.renderer.listNames();
}

void endlessView::freeLists()
{
    for (auto& entry : shown)
        entry.second->drawing.renderer.freeLists();
}

// The frame takes no lock a builder or a worker holds: those run at
// background priority, and on a busy machine one holding a lock may wait
// long for a core. What it cannot take now it takes at a later frame.
void endlessView::draw(const style& s)
{
    missedLock = false;
    noteStyle(s);
    followAgain(false);
    seeTiles();
    adoptReady(false);
    dropFarTiles();
    lodCamera camera;
    glGetDoublev(GL_MODELVIEW_MATRIX, camera.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, camera.projection);
    glGetIntegerv(GL_VIEWPORT, camera.viewport);
    lastCamera = camera;
    ask(false);
    if (s.sea)
        terrainRenderer::drawSeaSquare(s.relief, float(pawnX - centre[0]), float(pawnZ - centre[1]), drawRadius);
    // Nearest first: they take the frame's compiling first.
    std::vector<std::pair<float, tileIndex>> order;
    for (const auto& entry : shown)
        order.push_back({distanceTo(entry.first), entry.first});
    std::sort(order.begin(), order.end());
    triangles = 0;
    compiled = 0;
    const std::vector<tileIndex> drawn = drawTiles(order, s);
    if (s.mode == pieceKind::outline && s.skirts)
        drawStitches(drawn);
    behind = behind || compiled > 0;
    keepPiecesWithin(order, drawn);
    handOverRetired(false);
    // What a lock kept from this frame, a later one does: the loop must not rest meanwhile.
    behind = behind || missedLock || followPending || !retiring.empty();
}

// Another mode or look: every tile is built again in it, drawn meanwhile as it was.
void endlessView::noteStyle(const style& s)
{
    if (s.mode != lastStyle.mode || s.relief != lastStyle.relief)
        styleNumber++;
    lastStyle = s;
}

// The set as it is now, unless a worker holds it: then as an earlier frame
// saw it (the first frame waits for it). Waiting for one frame more once
// the try failed a frame before still stalled frames by 60-300 ms on a busy
// machine: a worker holding the set may wait that long for a core.
void endlessView::seeTiles()
{
    const bool fresh = grown.tryHeldTiles(held);
    if (!fresh && !tilesSeenOnce)
        held = grown.heldTiles();
    missedLock = missedLock || (!fresh && tilesSeenOnce);
    tilesSeenOnce = true;
}

// The tiles the set no longer holds (as last seen), or beyond the far
// plane, go with their lists.
void endlessView::dropFarTiles()
{
    for (auto t = shown.begin(); t != shown.end();) {
        const auto found = held.find(t->first);
        if (found != held.end() && found->second.ready && distanceTo(t->first) <= drawRadius) {
            ++t;
            continue;
        }
        t->second->drawing.renderer.freeLists();
        retire(std::move(t->second));
        t = shown.erase(t);
    }
}

// A drawing no frame needs any more (its lists freed) goes to a builder:
// freeing a deep tile's blocks takes the drawing thread milliseconds.
void endlessView::retire(std::unique_ptr<tileDrawing> old) { retiring.push_back(std::move(old)); }

void endlessView::handOverRetired(bool wait)
{
    if (retiring.empty())
        return;
    {
        std::unique_lock<std::mutex> hold(lock, std::defer_lock);
        if (!lockFor(hold, wait))
            return;
        for (auto& old : retiring)
            retired.push_back(std::move(old));
    }
    retiring.clear();
    wake.notify_one();
}

bool endlessView::lockFor(std::unique_lock<std::mutex>& hold, bool wait)
{
    if (wait)
        hold.lock();
    else
        hold.try_lock();
    return hold.owns_lock();
}

// Takes the tiles built since the last frame: a tile drawn before hands
// its old meshes to the new ones' drawing, whose renderer frees their lists
// at its next draw. Without waiting, nothing while a builder holds them.
void endlessView::adoptReady(bool wait)
{
    std::vector<std::pair<tileIndex, std::unique_ptr<tileDrawing>>> taken;
    {
        std::unique_lock<std::mutex> hold(lock, std::defer_lock);
        if (!lockFor(hold, wait)) {
            missedLock = true;
            return;
        }
        taken.swap(ready);
        for (const auto& entry : taken)
            building.erase(entry.first);
    }
    for (auto& entry : taken) {
        auto drawn = shown.find(entry.first);
        if (drawn == shown.end()) {
            shown.emplace(entry.first, std::move(entry.second));
            continue;
        }
        tileDrawing& now = *drawn->second;
        tileDrawing& next = *entry.second;
        now.drawing.adopt(next.drawing);
        std::swap(now.field, next.field);
        std::swap(now.skirt, next.skirt);
        std::swap(now.skirtBorder, next.skirtBorder);
        now.skirtDepth = next.skirtDepth;
        now.mode = next.mode;
        now.level = next.level;
        now.styleNumber = next.styleNumber;
        now.low = next.low;
        now.high = next.high;
        retire(std::move(entry.second));
    }
}

// The tiles not wholly out of view, drawn nearest first (order is every
// tile shown, nearest first). With choosers, each tile's pieces are chosen
// on their threads from the camera its draw will read back from GL, while
// the nearer tiles draw: the draw then finds them chosen.
std::vector<endlessView::tileIndex> endlessView::drawTiles(const std::vector<std::pair<float, tileIndex>>& order,
                                                           const style& s)
{
    std::vector<tileIndex> drawn;
    std::vector<tileDrawing*> drawings;
    for (const auto& near : order) {
        tileDrawing& t = *shown[near.second];
        if (inView(t, near.second)) {
            drawn.push_back(near.second);
            drawings.push_back(&t);
        }
    }
    if (!s.choosers) {
        for (std::size_t k = 0; k < drawn.size(); k++)
            drawTile(*drawings[k], drawn[k], s);
        return drawn;
    }
    std::vector<lodCamera> cameras;
    for (const tileIndex& tile : drawn)
        cameras.push_back(tileCamera(tile));
    const double fogFree = terrainRenderer::fogFreeDistance();
    s.choosers->runInOrder(
        int(drawn.size()),
        [&](int k) {
            tileDrawing& t = *drawings[std::size_t(k)];
            t.drawing.showLod = s.showLod;
            t.drawing.pixelError = s.pixelError;
            t.drawing.chooseAhead(t.field, t.mode, cameras[std::size_t(k)], fogFree, true, false);
        },
        [&](int k) { drawTile(*drawings[std::size_t(k)], drawn[std::size_t(k)], s); });
    return drawn;
}

bool endlessView::inView(const tileDrawing& t, tileIndex tile) const
{
    if (!lastCamera)
        return true;
    const float half = endlessWorld::tileSize / 2;
    return frustumOf(tile).place({{-half, t.low, -half}, {half, t.high, half}}) != lodFrustum::outside;
}

// The camera the tile's renderer reads back from GL when drawTile draws it.
lodCamera endlessView::tileCamera(tileIndex tile) const
{
    const std::array<float, 2> offset = offsetOf(tile);
    lodCamera camera = *lastCamera;
    glPushMatrix();
        glTranslatef(offset[0], 0, offset[1]);
        glGetDoublev(GL_MODELVIEW_MATRIX, camera.modelview);
    glPopMatrix();
    return camera;
}

void endlessView::drawTile(tileDrawing& t, tileIndex tile, const style& s)
{
    const std::array<float, 2> offset = offsetOf(tile);
    glPushMatrix();
        glTranslatef(offset[0], 0, offset[1]);
        t.drawing.showLod = s.showLod;
        t.drawing.pixelError = s.pixelError;
        t.drawing.renderer.settings.compileLimit = s.compiles - std::min(s.compiles, compiled);
        t.drawing.draw(t.field, t.mode, true, false);
        compiled += t.drawing.renderer.piecesCompiled();
        triangles += t.drawing.renderer.trianglesDrawn();
        if (s.skirts) {
            followDrawnBorder(t);
            drawSkirt(t);
        }
    glPopMatrix();
}

// The tiles' pieces within pieceBudget: first those of the tiles this frame
// did not draw, then the older pieces of those it did, farthest tiles first
// (order is every tile, nearest first). The lists of the pieces dropped go
// at once: a tile out of view has no draw to free them.
void endlessView::keepPiecesWithin(const std::vector<std::pair<float, tileIndex>>& order,
                                   const std::vector<tileIndex>& drawn)
{
    std::size_t total = pieceBytes();
    if (total <= pieceBudget)
        return;
    const std::set<tileIndex> drawnTiles(drawn.begin(), drawn.end());
    for (const bool drawnNow : {false, true})
        for (std::size_t k = order.size(); k-- > 0 && total > pieceBudget;) {
            if ((drawnTiles.count(order[k].second) != 0) != drawnNow)
                continue;
            tileDrawing& t = *shown[order[k].second];
            const std::size_t before = t.drawing.mesh.cachedBytes(), over = total - pieceBudget;
            t.drawing.mesh.trimCache(before > over ? before - over : 0, drawnNow);
            t.drawing.renderer.freeDropped(t.drawing.mesh);
            total -= before - t.drawing.mesh.cachedBytes();
        }
}

std::size_t endlessView::pieceBytes() const
{
    std::size_t bytes = 0;
    for (const auto& entry : shown)
        bytes += entry.second->drawing.mesh.cachedBytes();
    return bytes;
}

// The camera with the tile's origin moved to (x, 0, z): modelview times a translation.
lodCamera endlessView::moved(const lodCamera& camera, float x, float z)
{
    lodCamera m = camera;
    for (int k = 0; k < 3; k++)
        m.modelview[12 + k] = camera.modelview[k] * x + camera.modelview[8 + k] * z + camera.modelview[12 + k];
    return m;
}

void endlessView::finish()
{
    for (;;) {
        followAgain(true);
        grown.finish();
        held = grown.heldTiles();
        adoptReady(true);
        dropFarTiles();
        ask(true);
        handOverRetired(true);
        std::unique_lock<std::mutex> hold(lock);
        if (requests.empty() && building.empty() && ready.empty())
            return;
        built.wait(hold, [this] { return !ready.empty(); });
    }
}

void endlessView::holdExactly(double x, double z, const std::map<tileIndex, int>& levels, const style& s)
{
    noteStyle(s);
    pawnX = x;
    pawnZ = z;
    grown.growExactly(levels);
    finish();
}
