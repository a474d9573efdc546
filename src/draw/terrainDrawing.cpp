// terrainDrawing: builds what each mode draws once per landscape, lazily for
// the large ones, and hands a frame to the renderer.
#include "terrainDrawing.h"

// Smooth pieces and their skirts are built from whole Bezier tiles and the
// samples kept on tile edges, so every chunk must be whole tiles.
static_assert(terrainLod::chunkCells % surfaceSamples::tileCells == 0, "chunks are whole Bezier tiles");

void terrainDrawing::prepare(const heightField& field, pieceKind mode)
{
    const bool smooth = mode == pieceKind::smooth;
    if (relief && reliefRange)
        look.build(field, reliefRange->first, reliefRange->second);
    else if (relief)
        look.build(field);
    else
        look = reliefLook();   // its grids are not needed while plain
    if (relief && adjustLook)
        adjustLook(look);
    mesh.look = relief ? &look : nullptr;
    mesh.reset(field);
    const bool everyMode = !mesh.usesLod();
    if (everyMode || smooth)
        prepareMode(field, true);
    if (everyMode || !smooth)
        prepareMode(field, false);
}

void terrainDrawing::setAside(const heightField& field)
{
    look = reliefLook();
    mesh.look = nullptr;
    mesh.reset(field);
    flatLod = terrainLod();
    smoothLod = terrainLod();
}

void terrainDrawing::buildInView(const heightField& field, pieceKind mode, const lodCamera& camera)
{
    prepareMode(field, mode == pieceKind::smooth);
    renderer.buildPieces({field, mesh, flatLod, smoothLod, mode, showLod, pixelError, true}, camera);
}

void terrainDrawing::chooseAhead(const heightField& field, pieceKind mode, const lodCamera& camera, double fogFree,
                                 bool skirts, bool sea)
{
    prepareMode(field, mode == pieceKind::smooth);
    renderer.chooseAhead({field, mesh, flatLod, smoothLod, mode, showLod, pixelError, skirts, sea}, camera, fogFree);
}

void terrainDrawing::adopt(terrainDrawing& prepared)
{
    mesh.forget();
    std::vector<std::uint64_t> replaced;
    replaced.swap(mesh.dropped());
    std::swap(mesh, prepared.mesh);
    std::swap(flatLod, prepared.flatLod);
    std::swap(smoothLod, prepared.smoothLod);
    std::swap(look, prepared.look);
    std::swap(relief, prepared.relief);
    mesh.dropped().insert(mesh.dropped().end(), replaced.begin(), replaced.end());
    // Each mesh paints with its own drawing's look.
    mesh.look = mesh.look ? &look : nullptr;
    prepared.mesh.look = prepared.mesh.look ? &prepared.look : nullptr;
}

void terrainDrawing::prepareMode(const heightField& field, bool smooth)
{
    if (smooth && !mesh.smoothReady()) {
        mesh.prepareSmooth(field);
        if (mesh.usesLod())
            smoothLod.build(mesh.surface.lattice[0].position, sizeof(patchSample), mesh.surface.side);
    } else if (!smooth && !mesh.flatReady()) {
        mesh.prepareFlat(field);
        if (mesh.usesLod())
            flatLod.build(&field.vertices[0][0].x, sizeof(vertexVector), field.points());
    }
}

void terrainDrawing::draw(const heightField& field, pieceKind mode, bool skirts, bool sea)
{
    const bool smooth = mode == pieceKind::smooth;
    prepareMode(field, smooth);
    renderer.draw({field, mesh, flatLod, smoothLod, mode, showLod, pixelError, skirts, sea});
    // The first frame has built the pieces in view from the whole lattice,
    // faster than from their tiles; later ones, a few a frame, need only the edges.
    if (smooth)
        mesh.keepTileEdgesOnly();
}
