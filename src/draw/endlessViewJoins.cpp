// endlessView: the joins between tiles drawn side by side: skirts under
// the surfaces' borders, stitches between the outlines.
#include "endlessView.h"

#include <algorithm>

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

// The tile's side (tileStitch's numbering) as its outlines drew it this frame.
tileStitch::borderLine endlessView::borderLineOf(tileIndex tile, int side) const
{
    const tileDrawing& t = *shown.at(tile);
    const std::vector<std::vector<int>> border =
        t.drawing.mesh.usesLod() ? tileSkirt::drawnBorder(t.drawing.flatLod.adaptive(), t.drawing.renderer.lastLevels())
                                 : tileSkirt::wholeBorder(t.field.points());
    return tileStitch::lineOf(t.field, side, border[std::size_t(side)]);
}

// Each edge two drawn tiles share is stitched, in the lines' green, from
// the western or southern tile's lines: at its x = 50 or z = 50.
void endlessView::drawStitches(const std::vector<tileIndex>& drawn)
{
    std::vector<float> ends;
    for (const tileIndex& tile : drawn)
        for (int across : {0, 1}) {
            const tileIndex next{tile.first + (across ? 0 : 1), tile.second + (across ? 1 : 0)};
            if (std::find(drawn.begin(), drawn.end(), next) == drawn.end())
                continue;
            const tileStitch stitch =
                tileStitch::between(borderLineOf(tile, across ? 3 : 1), borderLineOf(next, across ? 2 : 0));
            const std::array<float, 2> offset = offsetOf(tile);
            const float edge = endlessWorld::tileSize / 2;
            for (const std::array<float, 3>& line : stitch.lines)
                for (int end : {1, 2}) {
                    ends.push_back(offset[0] + (across ? line[0] : edge));
                    ends.push_back(line[std::size_t(end)]);
                    ends.push_back(offset[1] + (across ? edge : line[0]));
                }
        }
    if (ends.empty())
        return;
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glDisable(GL_LIGHTING);
        glColor3ub(0, 255, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, ends.data());
        glDrawArrays(GL_LINES, 0, GLsizei(ends.size() / 3));
    glPopClientAttrib();
    glPopAttrib();
}
