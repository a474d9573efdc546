// terrainDrawing: everything the landscape's drawing keeps besides the
// heights: the meshes built from them, the two levels of detail (over the
// grid heights and over the Bezier samples), the renderer, and how a frame is
// asked for (level colours, pixel bound, the relief look, whose switch is
// kept here only). cFractal holds one, tells it when the heights change and
// which mode to draw; the heights stay cFractal's.
#ifndef TERRAINDRAWING_H
#define TERRAINDRAWING_H

#include <functional>
#include <optional>
#include <utility>

#include "heightField.h"
#include "reliefLook.h"
#include "terrainLod.h"
#include "terrainMesh.h"
#include "terrainRenderer.h"

class terrainDrawing {
public:
    bool showLod = false;   // colour each piece by its level of detail
    float pixelError = terrainLod::defaultPixelError;
    // Surfaces in the relief look's colours and normals, from the next prepare on.
    bool relief = false;
    // The relief look's ramp over this range (low, high) instead of the
    // field's own, when set.
    std::optional<std::pair<float, float>> reliefRange;
    // Called on the relief look once built from the field, before the
    // meshes take its normals and colours, when set.
    std::function<void(reliefLook&)> adjustLook;

    terrainMesh mesh;
    terrainLod flatLod;     // chunks over the grid heights
    terrainLod smoothLod;   // chunks over the Bezier samples
    terrainRenderer renderer;
    reliefLook look;        // the relief look's colours and normals, while it is on

    // Forgets what was built from the previous heights and builds it from
    // the field's current ones and normals: every mode's data for small
    // landscapes; from the level-of-detail depth on, the smooth or the flat
    // mode's only (the smooth one's for the Bezier mode, else the flat), and
    // another mode's when it is first drawn.
    void prepare(const heightField& field, pieceKind mode);
    // Forgets what was built from the previous heights and builds nothing:
    // for a landscape no frame draws (an endless world's square, whose tiles
    // are drawn instead). The renderer's lists for the old pieces stay until
    // its next draw or freeLists().
    void setAside(const heightField& field);
    // Takes what prepared has built (meshes, levels of detail, the relief
    // look's grids) in place of its own, in one step, and gives it what it
    // had. prepared holds no GL: it was built by prepare() on another
    // drawing, maybe on another thread. The lists kept for the pieces
    // replaced are freed by the next draw.
    void adopt(terrainDrawing& prepared);
    // Builds, with no GL, the pieces a frame of mode from camera would draw
    // (after prepare, for a drawing no frame draws meanwhile).
    void buildInView(const heightField& field, pieceKind mode, const lodCamera& camera);
    // Chooses, with no GL, the pieces the next draw with the same arguments
    // will draw from camera (terrainRenderer::chooseAhead), fog starting
    // where fogFree says: for a drawing no other thread uses meanwhile.
    void chooseAhead(const heightField& field, pieceKind mode, const lodCamera& camera, double fogFree,
                     bool skirts = true, bool sea = true);
    // The sea and the landscape in `mode`, from the prepared data; the chunk
    // skirts are left out when skirts is false, the sea when sea is.
    void draw(const heightField& field, pieceKind mode, bool skirts = true, bool sea = true);

private:
    void prepareMode(const heightField& field, bool smooth);
};

#endif
