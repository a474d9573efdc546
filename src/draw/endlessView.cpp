// endlessView: which tiles a frame draws, the thread that builds them, and
// drawing them side by side.
#include "endlessView.h"

#include <algorithm>
#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "backgroundPriority.h"
#include "lodFrustum.h"

namespace {
// A tile's border point's smooth normal, from the six triangles around it
// as heightField::pointNormal takes them, its neighbour tile's included:
// the tiles on both sides of an edge work out the same normal for it.
vertexVector borderNormal(const endlessGrowth& grown, std::int64_t i, std::int64_t j, float spacing)
{
    auto at = [&](std::int64_t a, std::int64_t b) {
        return vertexVector(float(a - i) * spacing, grown.height(a, b), float(b - j) * spacing, 0);
    };
    // The cell's triangles in heightField's corner order, whose normals face up.
    auto cell = [&](std::int64_t ci, std::int64_t cj, int t) {
        vertexVector n;
        if (t == 0)
            n.normal(at(ci, cj), at(ci + 1, cj), at(ci, cj + 1));
        else
            n.normal(at(ci + 1, cj + 1), at(ci, cj + 1), at(ci + 1, cj));
        return n;
    };
    vertexVector sum = cell(i, j, 0);
    sum += cell(i - 1, j, 0);
    sum += cell(i, j - 1, 0);
    sum += cell(i - 1, j - 1, 1);
    sum += cell(i, j - 1, 1);
    sum += cell(i - 1, j, 1);
    sum.normalise();
    return sum;
}
}

endlessView::endlessView(const endlessWorld& w, int d, std::array<double, 2> c, int threads, tileReach reach)
    : world(w), depth(d), centre(c), grown(w, d, threads, reach), pawnX(c[0]), pawnZ(c[1])
{
    builder = std::thread([this] { build(); });
}

endlessView::~endlessView()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    wake.notify_all();
    builder.join();
}

bool endlessView::shows(const endlessWorld& w, int d, std::array<double, 2> c) const
{
    return w.seed == world.seed && w.decay == world.decay && w.displacement == world.displacement && d == depth &&
           c == centre;
}

void endlessView::follow(double x, double z, float vx, float vz)
{
    pawnX = x;
    pawnZ = z;
    grown.follow(float(x), float(z), vx, vz);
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

void endlessView::draw(const style& s)
{
    noteStyle(s);
    adoptReady();
    dropFarTiles();
    lodCamera camera;
    glGetDoublev(GL_MODELVIEW_MATRIX, camera.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, camera.projection);
    glGetIntegerv(GL_VIEWPORT, camera.viewport);
    lastCamera = camera;
    ask();
    if (s.sea)
        terrainRenderer::drawSeaSquare(s.relief, float(pawnX - centre[0]), float(pawnZ - centre[1]), drawRadius);
    // Nearest first: they take the frame's compiling first.
    std::vector<std::pair<float, tileIndex>> order;
    for (const auto& entry : shown)
        order.push_back({distanceTo(entry.first), entry.first});
    std::sort(order.begin(), order.end());
    triangles = 0;
    std::size_t compiles = compilesPerFrame;
    for (const auto& near : order)
        drawTile(*shown[near.second], near.second, s, compiles);
    behind = behind || compiles < std::size_t(compilesPerFrame);
}

// Another mode or look: every tile is built again in it, drawn meanwhile as it was.
void endlessView::noteStyle(const style& s)
{
    if (s.mode != lastStyle.mode || s.relief != lastStyle.relief)
        styleNumber++;
    lastStyle = s;
}

// The tiles the set no longer holds, or beyond the far plane, go with their lists.
void endlessView::dropFarTiles()
{
    for (auto t = shown.begin(); t != shown.end();) {
        if (grown.ready(t->first) && distanceTo(t->first) <= drawRadius) {
            ++t;
            continue;
        }
        t->second->drawing.renderer.freeLists();
        t = shown.erase(t);
        freedTiles++;
    }
    returnFreedMemory();
}

// Tiles dropped or built again free many blocks (fields, meshes, GL's
// lists) among others: the pages go back to the system once a few tiles'
// worth have gone, as the renderer does for its pieces' arrays.
void endlessView::returnFreedMemory()
{
    if (freedTiles < tilesPerReturn)
        return;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    freedTiles = 0;
}

// Asks the builder for each tile near enough whose level held differs from
// the one drawn (or drawn in another style), nearest first; those already
// under way are not asked for again. Notes whether the picture is behind.
void endlessView::ask()
{
    behind = false;
    std::vector<std::pair<float, request>> wanted;
    const std::int64_t a0 = endlessTiles::tileOf(float(pawnX - drawRadius)), a1 = endlessTiles::tileOf(float(pawnX + drawRadius));
    const std::int64_t b0 = endlessTiles::tileOf(float(pawnZ - drawRadius)), b1 = endlessTiles::tileOf(float(pawnZ + drawRadius));
    std::lock_guard<std::mutex> hold(lock);
    for (std::int64_t a = a0; a <= a1; a++)
        for (std::int64_t b = b0; b <= b1; b++) {
            const tileIndex tile{a, b};
            const float distance = distanceTo(tile);
            if (distance > drawRadius)
                continue;
            const std::shared_ptr<const endlessTiles::tileHeights> heights = grown.ready(tile);
            const int wantedLevel = grown.wantedLevel(tile);
            if (!heights) {
                behind = behind || wantedLevel >= 0;
                continue;
            }
            behind = behind || wantedLevel > heights->level;
            const auto drawn = shown.find(tile);
            if (drawn != shown.end() && drawn->second->level == heights->level &&
                drawn->second->styleNumber == styleNumber)
                continue;
            behind = true;
            const auto underWay = building.find(tile);
            if (underWay != building.end() && underWay->second == heights->level)
                continue;
            request r{tile, heights, lastStyle, styleNumber, {}, lastCamera.has_value()};
            if (lastCamera) {
                const std::array<float, 2> offset = offsetOf(tile);
                r.camera = moved(*lastCamera, offset[0], offset[1]);
            }
            wanted.push_back({distance, std::move(r)});
        }
    std::sort(wanted.begin(), wanted.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    requests.clear();
    for (auto& w : wanted)
        requests.push_back(std::move(w.second));
    wake.notify_all();
}

// Takes the tiles built since the last frame: a tile drawn before hands
// its old meshes to the new ones' drawing, whose renderer frees their lists
// at its next draw.
void endlessView::adoptReady()
{
    std::vector<std::pair<tileIndex, std::unique_ptr<tileDrawing>>> taken;
    {
        std::lock_guard<std::mutex> hold(lock);
        taken.swap(ready);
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
        freedTiles++;
    }
}

void endlessView::drawTile(tileDrawing& t, tileIndex tile, const style& s, std::size_t& compiles)
{
    const std::array<float, 2> offset = offsetOf(tile);
    const float half = endlessWorld::tileSize / 2;
    const lodBox box{{-half, t.low, -half}, {half, t.high, half}};
    if (lastCamera && lodFrustum(moved(*lastCamera, offset[0], offset[1])).place(box) == lodFrustum::outside)
        return;
    glPushMatrix();
        glTranslatef(offset[0], 0, offset[1]);
        t.drawing.showLod = s.showLod;
        t.drawing.pixelError = s.pixelError;
        t.drawing.renderer.settings.compileLimit = compiles;
        t.drawing.draw(t.field, t.mode, true, false);
        compiles -= std::min(compiles, t.drawing.renderer.piecesCompiled());
        triangles += t.drawing.renderer.trianglesDrawn();
        if (s.skirts) {
            followDrawnBorder(t);
            drawSkirt(t);
        }
    glPopMatrix();
}

// A tile its level of detail draws hangs its skirt from the border this
// frame drew, built again only when that border changed.
void endlessView::followDrawnBorder(tileDrawing& t)
{
    if (!t.drawing.mesh.usesLod() || t.mode == pieceKind::outline)
        return;
    const bool smooth = t.mode == pieceKind::smooth;
    const restrictedQuadtree& tree = (smooth ? t.drawing.smoothLod : t.drawing.flatLod).adaptive();
    const blockLevels& levels = t.drawing.renderer.lastLevels();
    std::vector<std::vector<int>> border = tileSkirt::drawnBorder(tree, levels);
    if (border == t.skirtBorder)
        return;
    const reliefLook* look = t.drawing.mesh.painted() ? &t.drawing.look : nullptr;
    t.skirt = smooth ? tileSkirt::underLeaves(tree, levels, t.drawing.mesh.surface, t.skirtDepth, look)
                     : tileSkirt::underLeaves(tree, levels, t.field, t.skirtDepth, look);
    t.skirtBorder = std::move(border);
}

// The skirt in its own colours and normals; the current colour is put back.
void endlessView::drawSkirt(const tileDrawing& t)
{
    if (t.skirt.quads.empty())
        return;
    const meshVertex& first = t.skirt.quads[0];
    glPushAttrib(GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(meshVertex), first.position);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, sizeof(meshVertex), first.normal);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(meshVertex), first.colour);
        glDrawArrays(GL_QUADS, 0, GLsizei(t.skirt.quads.size()));
    glPopClientAttrib();
    glPopAttrib();
    triangles += t.skirt.quads.size() / 2;
}

// The border points' normals and colours taken with the land beyond: the
// tile's square grown again at its level, whose margin holds its neighbours' points.
void endlessView::smoothBorder(tileIndex tile, int level, const heightField& field, reliefLook& look) const
{
    const int cells = 1 << level;
    const std::int64_t i0 = tile.first * cells, j0 = tile.second * cells;
    endlessGrowth grown(world, level, i0, j0, cells);
    grown.growTo(level);
    for (int k = 0; k <= cells; k++)
        for (const std::array<int, 2>& p : {std::array<int, 2>{0, k}, {cells, k}, {k, 0}, {k, cells}})
            look.setPointNormal(p[0], p[1], borderNormal(grown, i0 + p[0], j0 + p[1], field.spacing),
                                field.height(p[0], p[1]));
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
        grown.finish();
        adoptReady();
        dropFarTiles();
        ask();
        std::unique_lock<std::mutex> hold(lock);
        if (requests.empty() && building.empty() && ready.empty())
            return;
        built.wait(hold, [this] { return !ready.empty(); });
    }
}

// The builder thread: the nearest request first, until stopped; it gives
// way to the thread that draws.
void endlessView::build()
{
    runInBackground();
    for (;;) {
        request r;
        {
            std::unique_lock<std::mutex> hold(lock);
            wake.wait(hold, [this] { return stopping || !requests.empty(); });
            if (stopping)
                return;
            r = std::move(requests.front());
            requests.erase(requests.begin());
            building[r.tile] = r.heights->level;
        }
        std::unique_ptr<tileDrawing> made = make(r);
        {
            std::lock_guard<std::mutex> hold(lock);
            building.erase(r.tile);
            ready.emplace_back(r.tile, std::move(made));
        }
        built.notify_all();
    }
}

// Everything a tile's frame needs but GL: the field, its meshes and levels
// of detail, the pieces the last frame's camera would draw, the skirt. The
// relief look's ramp spans the first level's range, one for every tile.
std::unique_ptr<endlessView::tileDrawing> endlessView::make(const request& r) const
{
    auto t = std::make_unique<tileDrawing>();
    t->field.decay = world.decay;
    t->field.displacement = world.displacement;
    t->field.setHeights(r.heights->level, r.heights->heights);
    t->drawing.relief = r.look.relief;
    t->drawing.reliefRange = std::make_pair(-world.displacement / 2, world.displacement / 2);
    t->drawing.showLod = r.look.showLod;
    t->drawing.pixelError = r.look.pixelError;
    if (r.look.relief)
        t->drawing.adjustLook = [&](reliefLook& look) { smoothBorder(r.heights->tile, r.heights->level, t->field, look); };
    t->drawing.prepare(t->field, r.look.mode);
    t->drawing.adjustLook = nullptr;
    if (r.hasCamera)
        t->drawing.buildInView(t->field, r.look.mode, r.camera);
    const reliefLook* look = r.look.relief ? &t->drawing.look : nullptr;
    t->skirtDepth = tileSkirt::depthFor(t->field);
    const bool whole = !t->drawing.mesh.usesLod();   // else its frames hang its skirt
    if (whole && r.look.mode == pieceKind::smooth)
        t->skirt = tileSkirt::underSurface(t->drawing.mesh.surface, t->skirtDepth, look);
    else if (whole && r.look.mode == pieceKind::flat)
        t->skirt = tileSkirt::underGrid(t->field, t->skirtDepth, look);
    t->low = t->field.lowest() - t->skirtDepth;
    t->high = t->field.highest();
    t->mode = r.look.mode;
    t->level = r.heights->level;
    t->styleNumber = r.styleNumber;
    return t;
}
