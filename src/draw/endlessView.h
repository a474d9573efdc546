// endlessView: draws an endless world around the pawn: the tiles endlessTiles
// grows, each at the finest level it has ready, each with its own drawing
// (mesh, levels of detail, renderer) and a skirt under its border as each
// frame draws it (outlines: stitches to the tiles beside), over one sea
// reaching the far plane. What needs no GL for a tile (its heights as a
// field, its meshes, its pieces in view, a whole tile's skirt) is built on
// threads of the view's own; a frame only takes what is ready, so it never
// waits for a tile: until a finer level is built the coarser one is drawn.
// Tiles the set drops have their display lists freed. Positions are the
// world's less the centre given (where the landscape shown lies), so GL's
// numbers stay small.
#ifndef ENDLESSVIEW_H
#define ENDLESSVIEW_H

#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <GL/gl.h>

#include "endlessTiles.h"
#include "heightField.h"
#include "lodCamera.h"
#include "lodFrustum.h"
#include "terrainDrawing.h"
#include "tileSkirt.h"
#include "tileStitch.h"
#include "workCrew.h"

class endlessView {
public:
    typedef endlessTiles::tileIndex tileIndex;

    // How a frame is drawn.
    struct style {
        pieceKind mode = pieceKind::flat;
        bool relief = false;
        bool showLod = false;
        float pixelError = terrainLod::defaultPixelError;
        // Off only to look through cracks: the sea, and the tiles' skirts
        // (for outlines, the stitches between tiles).
        bool sea = true;
        bool skirts = true;
        // Pieces the frame may compile into display lists, over all tiles:
        // the same cap a single landscape's frame has (compileLimit).
        std::size_t compiles = terrainRenderer::compilesPerFrame;
        // When set, the tiles' pieces are chosen on these threads, each
        // tile's while the nearer ones draw (the same pieces, sooner).
        workCrew* choosers = nullptr;
    };
    // Tiles drawn are those held within this distance (the far plane's).
    static constexpr float drawRadius = 1000;
    // What the tiles' pieces may take together, in bytes as built: their
    // arrays, or the display list compiled from them, which holds as much
    // (a single landscape's mesh keeps 40 MB). Pieces a frame draws stay.
    std::size_t pieceBudget = std::size_t(64) << 20;
    // What a held point takes, its tile's heights and drawing together, in
    // the plain look: the heights, the field's point, its share of the
    // levels of detail and of the Bezier edge samples (the relief look's
    // grids take about as much again).
    static constexpr std::size_t bytesPerPoint = 28;
    // The reach the viewer draws with at the depth: the default one, the
    // tiles held around the pawn bounded to the most a pawn standing
    // anywhere wants (where four tiles meet, or below depth 3 at a tile's
    // centre; at depth 10, 20 full-depth tiles' worth). A walker's may want
    // one or two tiles' worth more: the tiles ahead of it as well as around it.
    static tileReach reachAt(int depth);
    // What the tiles being built may take at once, as buildBytesOf counts
    // them; a build larger than that alone may still go. By default two
    // full-depth tiles' in the Bezier mode.
    std::size_t buildBytes;
    // What building a tile at that level in that style takes, until built.
    static std::size_t buildBytesOf(int level, const style& look);
    // The most the builds under way took at once so far, so counted.
    std::size_t mostBytesBuilding();

    // The world's tiles at the depth, centre the world position that GL's
    // origin stands for; tiles grown on `threads` worker threads, as far and
    // as fine as the reach says, and built for drawing on as many more.
    endlessView(const endlessWorld& world, int depth, std::array<double, 2> centre, int threads,
                tileReach reach = tileReach());
    // Stops the threads; display lists are freed by freeLists, while GL is current.
    ~endlessView();
    endlessView(const endlessView&) = delete;
    endlessView& operator=(const endlessView&) = delete;

    // Whether this view draws that world at that depth around that centre.
    bool shows(const endlessWorld& world, int depth, std::array<double, 2> centre) const;
    // The pawn at world position (x, z), moving at (vx, vz) units a second.
    void follow(double x, double z, float vx, float vz);
    // The sea and every tile held near the pawn, under the current camera.
    void draw(const style& s);
    // Deletes every tile's display lists (GL current).
    void freeLists();

    // The level drawn of the tile; -1 when it is not drawn.
    int levelShown(tileIndex tile) const;
    // The display lists the tile's drawing holds.
    std::vector<GLuint> listNames(tileIndex tile) const;
    std::size_t tilesShown() const { return shown.size(); }
    // The tile's field and drawing as drawn; null when it is not drawn.
    const heightField* fieldOf(tileIndex tile) const;
    const terrainDrawing* drawingOf(tileIndex tile) const;
    std::size_t trianglesDrawn() const { return triangles; }
    // Pieces the last frame compiled into display lists, over all tiles.
    std::size_t piecesCompiled() const { return compiled; }
    // The bytes the tiles' pieces take, as pieceBudget counts them.
    std::size_t pieceBytes() const;
    // True while something drawn will change with no input: a finer level
    // or another style is on its way, or pieces were compiled last frame.
    bool catchingUp() const { return behind; }
    // The tiles the last frame drew otherwise than it would have with every
    // tile wanted grown and built first (finish()), of those it may have
    // seen: 0 when the frame is that frame.
    std::size_t tilesLateInView() const { return lateInView; }
    // Returns once every tile wanted is grown and built (tests, pictures).
    void finish();

    // What a frame needs to be drawn again: its camera, and each tile it
    // may have seen with the level it drew it at and the level wanted
    // (-1: none). Gathered by the frames while recordsTiles is on.
    struct tileSeen {
        tileIndex tile;
        int drawn;
        int wanted;
    };
    bool recordsTiles = false;
    const std::vector<tileSeen>& tilesSeen() const { return seen; }
    const std::optional<lodCamera>& cameraSeen() const { return lastCamera; }
    // The pawn's world position, as last followed.
    std::array<double, 2> pawnAt() const { return {pawnX, pawnZ}; }
    // The pawn at (x, z) and exactly these tiles held, each built at its
    // level in the style (what a recorded frame drew, or wanted), for the
    // next frame: a frame drawn again (benchmarks). Not mixed with follow().
    void holdExactly(double x, double z, const std::map<tileIndex, int>& levels, const style& s);
    endlessTiles& tiles() { return grown; }

private:
    // One tile as drawn.
    struct tileDrawing {
        heightField field;
        terrainDrawing drawing;
        tileSkirt skirt;
        pieceKind mode = pieceKind::flat;
        int level = -1;
        unsigned styleNumber = 0;
        float low = 0, high = 0;   // what the tile and its skirt span in height
        float skirtDepth = 0;
        // Drawn by its level of detail: the border its skirt was last hung from.
        std::vector<std::vector<int>> skirtBorder;
    };
    // What the builder is asked for: a tile's heights in a style.
    struct request {
        tileIndex tile;
        std::shared_ptr<const endlessTiles::tileHeights> heights;
        style look;
        unsigned styleNumber;
        lodCamera camera;   // the last frame's, moved to the tile
        bool hasCamera;
        std::size_t bytes = 0;   // what building it takes, while under way
    };

    endlessWorld world;
    int depth;
    std::array<double, 2> centre;
    float highest = 0;   // no height of the world is farther from 0: half of every level's range
    endlessTiles grown;
    double pawnX = 0, pawnZ = 0;
    std::array<float, 2> pawnVelocity{};
    bool followPending = false;   // the set is not yet told where the pawn is
    std::map<tileIndex, endlessTiles::heldTile> held;   // the set as last seen
    bool tilesSeenOnce = false;                           // held taken once
    bool missedLock = false;   // this frame left something to a later one, a lock being busy
    std::vector<std::unique_ptr<tileDrawing>> retiring;   // for the builders, once their lock is free
    std::map<tileIndex, std::unique_ptr<tileDrawing>> shown;
    style lastStyle;
    unsigned styleNumber = 0;
    std::size_t triangles = 0;
    std::size_t compiled = 0;
    bool behind = false;
    std::size_t lateInView = 0;
    std::vector<tileSeen> seen;
    std::optional<lodCamera> lastCamera;

    std::mutex lock;
    std::condition_variable wake;       // requests, or stop
    std::condition_variable built;      // a request is done
    std::vector<request> requests;      // nearest first
    std::map<tileIndex, int> building;  // the level under way per tile, until adopted
    std::size_t bytesBuilding = 0;      // what the builds under way take
    std::size_t mostBuilding = 0;
    std::vector<std::pair<tileIndex, std::unique_ptr<tileDrawing>>> ready;
    bool stopping = false;
    std::vector<std::unique_ptr<tileDrawing>> retired;   // for a builder to free
    std::vector<std::thread> builders;

    void noteStyle(const style& s);
    void followAgain(bool wait);
    void seeTiles();
    void dropFarTiles();
    void retire(std::unique_ptr<tileDrawing> old);
    void handOverRetired(bool wait);
    static bool lockFor(std::unique_lock<std::mutex>& hold, bool wait);
    void ask(bool wait);
    bool drawnAsWanted(const tileDrawing* drawn, int wantedLevel) const;
    bool isLateInView(const lodFrustum& view, const tileDrawing* drawn) const;
    bool mayBeSeen(const lodFrustum* view) const;
    lodFrustum frustumOf(tileIndex tile) const;
    void adoptReady(bool wait);
    std::vector<tileIndex> drawTiles(const std::vector<std::pair<float, tileIndex>>& order, const style& s);
    bool inView(const tileDrawing& t, tileIndex tile) const;
    lodCamera tileCamera(tileIndex tile) const;
    void drawTile(tileDrawing& t, tileIndex tile, const style& s);
    void drawStitches(const std::vector<tileIndex>& drawn);
    tileStitch::borderLine borderLineOf(tileIndex tile, int side) const;
    void followDrawnBorder(tileDrawing& t);
    void drawSkirt(const tileDrawing& t);
    void keepPiecesWithin(const std::vector<std::pair<float, tileIndex>>& order, const std::vector<tileIndex>& drawn);
    std::array<float, 2> offsetOf(tileIndex tile) const;
    float distanceTo(tileIndex tile) const;
    void build();
    bool takeRequest(request& r, std::vector<std::unique_ptr<tileDrawing>>& old);
    std::vector<request>::iterator firstThatFits();
    void takeLatestHeights(request& r);
    std::unique_ptr<tileDrawing> make(const request& r) const;
    void smoothBorder(const endlessGrowth& around, tileIndex tile, int level, const heightField& field,
                      reliefLook& look) const;
    static lodCamera moved(const lodCamera& camera, float x, float z);
};

#endif
