// endlessView's builder threads: each takes a tile's request and makes
// everything its frames need but GL, its border lit from the land beyond.
#include "endlessView.h"

#include <algorithm>
#include <optional>

#include "backgroundPriority.h"
#include "bezierBorder.h"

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

// The border points' normals and colours taken with the land beyond: the
// tile's square at its level with the margin that holds its neighbours' points.
void endlessView::smoothBorder(const endlessGrowth& around, tileIndex tile, int level, const heightField& field,
                               reliefLook& look) const
{
    const int cells = 1 << level;
    const std::int64_t i0 = tile.first * cells, j0 = tile.second * cells;
    for (int k = 0; k <= cells; k++)
        for (const std::array<int, 2>& p : {std::array<int, 2>{0, k}, {cells, k}, {k, 0}, {k, cells}})
            look.setPointNormal(p[0], p[1], borderNormal(around, i0 + p[0], j0 + p[1], field.spacing),
                                field.height(p[0], p[1]));
}

// A builder thread: the first request first, until stopped; it gives way
// to the thread that draws, and frees the drawings the frames retire.
void endlessView::build()
{
    runInBackground();
    request r;
    std::vector<std::unique_ptr<tileDrawing>> old;
    while (takeRequest(r, old)) {
        std::unique_ptr<tileDrawing> made = make(r);
        {
            std::lock_guard<std::mutex> hold(lock);
            ready.emplace_back(r.tile, std::move(made));   // under way until adopted
            bytesBuilding -= r.bytes;
        }
        built.notify_all();
        wake.notify_all();   // a request too large a moment ago may fit now
    }
}

// Waits for the first request that fits within buildBytes beside the
// builds under way and takes it, freeing retired drawings meanwhile; false
// once stopped.
bool endlessView::takeRequest(request& r, std::vector<std::unique_ptr<tileDrawing>>& old)
{
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [this] { return stopping || firstThatFits() != requests.end() || !retired.empty(); });
        if (stopping)
            return false;
        if (retired.empty())
            break;
        old.swap(retired);
        hold.unlock();
        old.clear();
        hold.lock();
    }
    const auto first = firstThatFits();
    r = std::move(*first);
    requests.erase(first);
    building[r.tile] = r.heights->level;
    r.bytes = buildBytesOf(r.heights->level, r.look);
    bytesBuilding += r.bytes;
    mostBuilding = std::max(mostBuilding, bytesBuilding);
    hold.unlock();
    takeLatestHeights(r);
    return true;
}

// Nearest first, as asked; alone, any request goes.
std::vector<endlessView::request>::iterator endlessView::firstThatFits()
{
    return std::find_if(requests.begin(), requests.end(), [this](const request& r) {
        return bytesBuilding == 0 || bytesBuilding + buildBytesOf(r.heights->level, r.look) <= buildBytes;
    });
}

// The tile's finest heights are built, not those it was asked with (a
// level grown meanwhile is not built on the way), when they fit too.
// Not under the view's lock while asking the set: its lock may be a worker's a while.
void endlessView::takeLatestHeights(request& r)
{
    std::shared_ptr<const endlessTiles::tileHeights> latest = grown.ready(r.tile);
    if (!latest || latest->level == r.heights->level)
        return;
    std::lock_guard<std::mutex> hold(lock);
    const std::size_t bytes = buildBytesOf(latest->level, r.look), others = bytesBuilding - r.bytes;
    if (others > 0 && others + bytes > buildBytes)
        return;
    bytesBuilding = others + bytes;
    mostBuilding = std::max(mostBuilding, bytesBuilding);
    r.bytes = bytes;
    r.heights = std::move(latest);
}

// Everything a tile's frame needs but GL: the field, its meshes and levels
// of detail, the pieces the last frame's camera would draw, the skirt. The
// relief look's ramp spans the first level's range, one for every tile.
std::unique_ptr<endlessView::tileDrawing> endlessView::make(const request& r) const
{
    auto t = std::make_unique<tileDrawing>();
    t->field.storesNormals = false;
    t->drawing.mesh.cacheBudget = pieceBudget;   // the world's budget is kept by keepPiecesWithin
    // No malloc_trim on the drawing thread for a tile: over a heap of many
    // tiles it stalls a frame for tens of milliseconds. Tiles' large arrays
    // are mapped of their own (mappedAllocator), so their pages go back as freed.
    t->drawing.renderer.settings.releasedBytesPerReturn = 0;
    t->field.decay = world.decay;
    t->field.displacement = world.displacement;
    t->field.setHeights(r.heights->level, r.heights->heights.data());
    t->drawing.relief = r.look.relief;
    t->drawing.reliefRange = std::make_pair(-world.displacement / 2, world.displacement / 2);
    t->drawing.showLod = r.look.showLod;
    t->drawing.pixelError = r.look.pixelError;
    const tileIndex tile = r.heights->tile;
    const int level = r.heights->level, cells = 1 << level;
    const bool smooth = r.look.mode == pieceKind::smooth;
    // Its Bezier patches span the land they span at the world's depth.
    t->drawing.mesh.surface.patchCells = surfaceSamples::patchCellsAt(level, depth);
    // Borders are lit from the land on both sides: the tile's square grown
    // again at its level, whose margin holds its neighbours' points.
    std::optional<endlessGrowth> around;
    if (r.look.relief || smooth) {
        around.emplace(world, level, tile.first * cells, tile.second * cells, cells);
        around->growTo(level);
    }
    if (r.look.relief)
        t->drawing.adjustLook = [&](reliefLook& look) { smoothBorder(*around, tile, level, t->field, look); };
    if (smooth)
        t->drawing.mesh.adjustSurface = [&](surfaceSamples& surface) {
            matchBorderNormals(surface, cells, t->field.spacing, [&](int i, int j) {
                return around->height(tile.first * cells + i, tile.second * cells + j);
            });
        };
    t->drawing.prepare(t->field, r.look.mode);
    t->drawing.adjustLook = nullptr;
    t->drawing.mesh.adjustSurface = nullptr;
    if (r.hasCamera)
        t->drawing.buildInView(t->field, r.look.mode, r.camera);
    const reliefLook* look = r.look.relief ? &t->drawing.look : nullptr;
    t->skirtDepth = tileSkirt::depthFor(t->field);
    const bool whole = !t->drawing.mesh.usesLod();   // else its frames hang its skirt
    if (whole && r.look.mode == pieceKind::smooth)
        t->skirt = tileSkirt::underSurface(t->drawing.mesh.surface, t->skirtDepth, look);
    else if (whole && r.look.mode == pieceKind::flat)
        t->skirt = tileSkirt::underGrid(t->field, t->skirtDepth, look);
    // The pieces in view are built: later ones evaluate their own Bezier tiles.
    t->drawing.mesh.keepTileEdgesOnly();
    t->low = t->field.lowest() - t->skirtDepth;
    t->high = t->field.highest();
    t->mode = r.look.mode;
    t->level = r.heights->level;
    t->styleNumber = r.styleNumber;
    return t;
}
