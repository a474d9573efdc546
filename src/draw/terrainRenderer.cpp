// terrainRenderer: the only terrain code that talks to GL when drawing. Below
// the level-of-detail depth the prepared arrays are drawn as they are; from
// it, each piece goes into a display list on first use, so a frame replays
// stored geometry instead of sending it again.
#include "terrainRenderer.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

#include <GL/gl.h>

#include "reliefLook.h"

namespace {
const float levelColours[terrainLod::levelCount][3] = {
    {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
}

const float* terrainRenderer::levelColour(int level) { return levelColours[level]; }

std::size_t terrainRenderer::trianglesOf(const meshPiece& piece, pieceKind kind)
{
    return kind == pieceKind::outline ? piece.surfaceTriangles : piece.triangleCount();
}

lodCamera terrainRenderer::currentCamera()
{
    lodCamera camera;
    glGetDoublev(GL_MODELVIEW_MATRIX, camera.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, camera.projection);
    glGetIntegerv(GL_VIEWPORT, camera.viewport);
    return camera;
}

void terrainRenderer::draw(const scene& s)
{
    freeDropped(s.mesh);
    // Pieces keep only their compiled lists: showing the levels or not
    // needs other lists, so they are built again.
    if (s.showLevels != levelsShown) {
        s.mesh.clearCache();
        freeDropped(s.mesh);
        levelsShown = s.showLevels;
    }
    stats = {};
    if (s.sea)
        s.mesh.painted() ? drawReliefSea() : drawSea();
    const pieceKind kind = s.mode;
    if (kind == pieceKind::smooth) {
        glColor3f(0, 1, 0);
        drawLand(s, kind);
        // As GL's evaluator mesh left them (read back on Mesa): the up normal
        // current, which next frame's sea takes, and automatic normals off.
        glNormal3f(0, 1, 0);
        glDisable(GL_AUTO_NORMAL);
    } else if (kind == pieceKind::flat) {
        drawLand(s, kind);
    } else {
        // Outlines show flat colours: lighting off for the frame's lines only.
        const GLboolean lit = glIsEnabled(GL_LIGHTING);
        glDisable(GL_LIGHTING);
            drawLand(s, kind);
        if (lit)
            glEnable(GL_LIGHTING);
    }
    s.mesh.endFrame();
    returnReleasedMemory();
}

// The land alone: whole below the level-of-detail depth, else by pieces.
void terrainRenderer::drawLand(const scene& s, pieceKind kind)
{
    if (settings.limitList) {
        glPushAttrib(GL_LIGHTING_BIT);
        if (kind != pieceKind::smooth)
            glShadeModel(GL_FLAT);
        glCallList(settings.limitList);
        glPopAttrib();
        stats.triangles += settings.limitTriangles;
    } else if (s.mesh.usesLod())
        drawPieces(s, kind);
    else
        drawWhole(s.mesh, kind);
}

void terrainRenderer::freeDropped(terrainMesh& mesh)
{
    for (std::uint64_t id : mesh.dropped()) {
        auto found = kept.find(id);
        if (found == kept.end())
            continue;
        for (GLuint list : found->second.list)
            if (list)
                glDeleteLists(list, 1);
        kept.erase(found);
    }
    mesh.dropped().clear();
}

std::size_t terrainRenderer::listsHeld() const
{
    std::size_t held = 0;
    for (const auto& entry : kept)
        for (GLuint list : entry.second.list)
            held += list ? 1 : 0;
    return held;
}

std::vector<GLuint> terrainRenderer::listNames() const
{
    std::vector<GLuint> names;
    for (const auto& entry : kept)
        for (GLuint list : entry.second.list)
            if (list)
                names.push_back(list);
    return names;
}

void terrainRenderer::freeLists()
{
    for (const auto& entry : kept)
        for (GLuint list : entry.second.list)
            if (list)
                glDeleteLists(list, 1);
    kept.clear();
}

void terrainRenderer::drawSeaSquare(bool relief, float x, float z, float half)
{
    relief ? drawReliefSea(x, z, half) : drawSea(x, z, half);
}

void terrainRenderer::drawSea(float x, float z, float half)
{
    glColor3f(0, 0, 1);
    seaQuad(x, z, half);
}

// The relief look's sea: the same quad in the sea's colour, facing up. Opaque:
// blended over the land, it cost half as much again as a plain frame.
void terrainRenderer::drawReliefSea(float x, float z, float half)
{
    glPushAttrib(GL_CURRENT_BIT);
        glColor3fv(reliefLook::sea);
        glNormal3f(0, 1, 0);
        seaQuad(x, z, half);
    glPopAttrib();
}

// The sea's square at height 0, by default over the whole landscape.
void terrainRenderer::seaQuad(float x, float z, float half)
{
    glBegin(GL_QUADS);
    glVertex3f(x - half, 0, z - half);
    glVertex3f(x - half, 0, z + half);
    glVertex3f(x + half, 0, z + half);
    glVertex3f(x + half, 0, z - half);
    glEnd();
}

// The whole landscape in one piece, straight from its arrays: small enough
// to send each frame, and nothing is left in GL when the landscape changes.
// Afterwards the current colour and normal are the last triangle's, as
// drawing it triangle by triangle leaves them.
void terrainRenderer::drawWhole(terrainMesh& mesh, pieceKind kind)
{
    const meshPiece& piece = kind == pieceKind::smooth ? mesh.smooth : mesh.flat;
    const bool outline = kind == pieceKind::outline;
    if (piece.vertices.empty())
        return;
    const bool flat = piece.triangles.empty();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        pointArrays(piece, !outline, flat || piece.painted);
        if (outline)
            glDrawElements(GL_LINES, GLsizei(piece.surfaceTriangles * terrainMesh::outlineIndices),
                           GL_UNSIGNED_INT, mesh.outlinePattern(piece.surfaceTriangles).data());
        else if (flat)
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(piece.vertices.size()));
        else
            glDrawElements(GL_TRIANGLES, GLsizei(piece.triangles.size()), GL_UNSIGNED_INT,
                           piece.triangles.data());
    glPopClientAttrib();
    stats.triangles += trianglesOf(piece, kind);
    if (flat) {
        const meshVertex& last = piece.vertices[piece.surfaceTriangles * 3 - 1];
        glColor4ubv(last.colour);
        if (!outline)
            glNormal3fv(last.normal);
    }
}

void terrainRenderer::drawPieces(const scene& s, pieceKind kind)
{
    const terrainLod& lod = kind == pieceKind::smooth ? s.smoothLod : s.flatLod;
    const lodCamera camera = currentCamera();
    seenFrom = camera;
    const rememberedChoice::pieces& p = piecesInView(s, lod, kind, camera, fogFreeDistance(), stats.chosen);
    const std::vector<terrainLod::choice>& chosen = p.chosen;
    stats.hidden = p.hidden;
    stats.fogless = p.fogless;
    const std::vector<int> sides = skirtsOf(s, lod, chosen, kind);
    // Shared-vertex flat pieces take each triangle's normal and colour from its
    // last vertex; shading and fog come back with their groups.
    glPushAttrib(GL_LIGHTING_BIT | GL_FOG_BIT);
    if (kind != pieceKind::smooth && !s.mesh.painted())
        glShadeModel(GL_FLAT);
    drawSkirts(s, lod, chosen, sides, kind);
    const std::size_t fogless = stats.fogless;
    if (fogless > 0)
        glDisable(GL_FOG);
    buildWhileDrawing(s, lod, chosen, kind, [&](std::size_t k) {
        drawChosen(s, lod, chosen[k], kind);
        if (k + 1 == fogless)
            glEnable(GL_FOG);
    });
    glPopAttrib();
}

// The pieces to draw from camera, those without fog first: the last frame's
// when nothing they depend on has changed (a view at rest), else chosen
// afresh, hidden land left out.
const rememberedChoice::pieces& terrainRenderer::piecesInView(const scene& s, const terrainLod& lod,
                                                              pieceKind kind, const lodCamera& camera,
                                                              double fogStart, bool& chose)
{
    const bool outline = kind == pieceKind::outline;
    // Linear fog changes nothing nearer than where it starts: pieces wholly
    // that near go first, without it, sparing GL its work on every pixel.
    const double fogFree = settings.skipFogWhereNone ? fogStart : 0;
    const rememberedChoice::view seen{camera, s.pixelError, kind, s.sea, settings.uniformLevels,
                                      settings.skipHidden, fogFree};
    if (const rememberedChoice::pieces* kept = lastChoice.find(lod, seen))
        return *kept;
    chose = true;
    rememberedChoice::pieces p;
    p.chosen = choose(s, lod, camera);
    if (settings.skipHidden) {
        const std::size_t all = p.chosen.size();
        p.chosen = lod.withoutHidden(camera, p.chosen, {!outline, s.sea});
        p.hidden = all - p.chosen.size();
    }
    auto inFog = p.chosen.begin();
    if (fogFree > 0)
        inFog = std::stable_partition(p.chosen.begin(), p.chosen.end(), [&](const terrainLod::choice& c) {
            const terrainLod::square& square = lod.squares()[std::size_t(c.square)];
            return terrainLod::farthestDistance(camera, square.box) < fogFree;
        });
    p.fogless = std::size_t(inFog - p.chosen.begin());
    lastChoice.keep(lod, seen, std::move(p));
    return *lastChoice.find(lod, seen);
}

// GL queues what it is sent until the swap, unless flushed: handed over every
// few thousand triangles, the queue is rasterised on GL's own threads while
// the next pieces are sent, instead of after the last. On this software GL
// that took up to a third off the large frames; flushing after every piece
// cost more than it saved.
void terrainRenderer::flushEvery()
{
    if (settings.trianglesPerFlush == 0 || stats.triangles - stats.flushedAt < settings.trianglesPerFlush)
        return;
    glFlush();
    stats.flushedAt = stats.triangles;
    stats.flushes++;
}

// Each piece's skirted sides, by its index among the level of detail's
// chunks and squares: none for outlines, else those where levels meet (or
// every side with a neighbour).
std::vector<int> terrainRenderer::skirtsOf(const scene& s, const terrainLod& lod,
                                           const std::vector<terrainLod::choice>& chosen,
                                           pieceKind kind) const
{
    if (kind == pieceKind::outline || !s.skirts || !settings.uniformLevels)
        return std::vector<int>(lod.squares().size(), 0);
    if (settings.skirtsOnlyWhereLevelsMeet)
        return lod.skirtsNeeded(chosen);
    std::vector<int> every(lod.squares().size(), 0);
    for (const terrainLod::choice& c : chosen)
        every[std::size_t(c.square)] = lod.squares()[std::size_t(c.square)].skirts;
    return every;
}

// The skirts the pieces need, all in one draw from arrays built afresh each
// frame: which sides need one changes as levels move around a piece, and the
// piece's compiled list stays as it is. Coloured as their pieces are: by
// level, in the relief look, or as the mesh builds them. Drawn before the
// pieces: drawn after them, where the land hides nearly all of them, they
// cost this GL two to three times as much.
void terrainRenderer::drawSkirts(const scene& s, const terrainLod& lod,
                                 const std::vector<terrainLod::choice>& chosen,
                                 const std::vector<int>& sides, pieceKind kind)
{
    skirts.vertices.clear();
    skirts.triangles.clear();
    for (const terrainLod::choice& c : chosen) {
        const int need = sides[std::size_t(c.square)];
        if (!need)
            continue;
        const terrainLod::square& square = lod.squares()[std::size_t(c.square)];
        const std::size_t first = skirts.vertices.size();
        s.mesh.appendSkirts(s.field, {kind, square.i0, square.j0, square.span, 1 << c.level}, need,
                            square.skirtDepth[c.level], skirts);
        if (s.showLevels)
            for (std::size_t v = first; v < skirts.vertices.size(); v++)
                for (int k = 0; k < 3; k++)
                    skirts.vertices[v].colour[k] = std::uint8_t(levelColour(c.level)[k] * 255);
    }
    if (skirts.triangles.empty())
        return;
    // The arrays may leave their last colour and normal current; the pieces
    // after them take the colour set before.
    glPushAttrib(GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        pointArrays(skirts, true, true);
        drawSkirtBatches();
    glPopClientAttrib();
    glPopAttrib();
}

// The skirts in draws of as many triangles as go between flushes. GL bins a
// draw whole before it can start rasterising it: the 100,000 skirt triangles
// of a depth-10 midpoint view, sent in one draw, left some 40 MB queued.
void terrainRenderer::drawSkirtBatches()
{
    const std::size_t all = skirts.triangles.size() / 3;
    const std::size_t batch = settings.trianglesPerFlush == 0 ? all : settings.trianglesPerFlush;
    for (std::size_t first = 0; first < all; first += batch) {
        const std::size_t count = std::min(batch, all - first);
        glDrawElements(GL_TRIANGLES, GLsizei(count * 3), GL_UNSIGNED_INT,
                       skirts.triangles.data() + first * 3);
        stats.triangles += count;
        flushEvery();
    }
}

// A little short of where linear fog starts, so that rounding cannot reach it.
double terrainRenderer::fogFreeDistance()
{
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    if (!glIsEnabled(GL_FOG) || mode != GL_LINEAR)
        return 0;
    GLfloat start = 0;
    glGetFloatv(GL_FOG_START, &start);
    return 0.999 * double(start);
}

// A chosen piece without skirts: drawSkirts adds those it needs. Shown
// levels colour surfaces, not outlines.
void terrainRenderer::drawChosen(const scene& s, const terrainLod& lod, const terrainLod::choice& c,
                                 pieceKind kind)
{
    meshPiece& piece = pieceOf(s, lod, c, kind);
    stats.pieces++;
    stats.perLevel[std::size_t(c.level)]++;
    const bool levelColoured = s.showLevels && kind != pieceKind::outline;
    drawListOrArrays(s.mesh, piece, kind, levelColoured ? levelColour(c.level) : nullptr);
    stats.arrays += piece.bytes();
    flushEvery();
}

std::vector<terrainLod::choice> terrainRenderer::choose(const scene& s, const terrainLod& lod,
                                                       const lodCamera& camera)
{
    return settings.uniformLevels ? lod.select(camera, s.pixelError) : lod.selectAdaptive(camera, s.pixelError, levels);
}

void terrainRenderer::chooseAhead(const scene& s, const lodCamera& camera, double fogFree)
{
    if (settings.limitList || !s.mesh.usesLod())
        return;
    bool chose = false;
    piecesInView(s, s.mode == pieceKind::smooth ? s.smoothLod : s.flatLod, s.mode, camera, fogFree, chose);
}

void terrainRenderer::buildPieces(const scene& s, const lodCamera& camera)
{
    if (!s.mesh.usesLod())
        return;
    const terrainLod& lod = s.mode == pieceKind::smooth ? s.smoothLod : s.flatLod;
    lastChoice.forget();   // choose overwrites the levels the kept pieces were chosen under
    for (const terrainLod::choice& c : choose(s, lod, camera))
        pieceOf(s, lod, c, s.mode);
}

// The mesh's piece for a choice: uniform, or adaptive under the frame's
// levels (or, without joins, under its own blocks' levels only).
meshPiece& terrainRenderer::pieceOf(const scene& s, const terrainLod& lod, const terrainLod::choice& c,
                                    pieceKind kind)
{
    const terrainLod::square& square = lod.squares()[std::size_t(c.square)];
    if (settings.uniformLevels)
        return s.mesh.lodPiece(s.field, {kind, square.i0, square.j0, square.span, 1 << c.level});
    std::uint64_t layout = c.layout;
    if (!s.skirts) {
        levels.clipI0 = square.i0;
        levels.clipJ0 = square.j0;
        levels.clipSpan = square.span;
        layout = lod.adaptive().layout(square.i0, square.j0, square.span, levels);
    }
    meshPiece& piece =
        s.mesh.lodPiece(s.field, {kind, square.i0, square.j0, square.span, 0, layout}, lod.adaptive(), levels);
    levels.clipSpan = 0;
    return piece;
}

// Hands each chosen piece's index to draw, in order. With builders, the
// adaptive pieces pieceOf would build one by one as they are drawn are built
// on their threads instead, while the first of them are drawn; not for
// uniform levels, nor for pieces triangulated alone, whose levels pieceOf
// clips piece by piece.
void terrainRenderer::buildWhileDrawing(const scene& s, const terrainLod& lod,
                                        const std::vector<terrainLod::choice>& chosen, pieceKind kind,
                                        const std::function<void(std::size_t)>& draw)
{
    if (!settings.builders || settings.uniformLevels || !s.skirts) {
        for (std::size_t k = 0; k < chosen.size(); k++)
            draw(k);
        return;
    }
    std::vector<pieceRegion> regions;
    regions.reserve(chosen.size());
    for (const terrainLod::choice& c : chosen) {
        const terrainLod::square& square = lod.squares()[std::size_t(c.square)];
        regions.push_back({kind, square.i0, square.j0, square.span, 0, c.layout});
    }
    stats.built = s.mesh.buildAdaptivePieces(s.field, regions, lod.adaptive(), levels, *settings.builders, draw);
}
