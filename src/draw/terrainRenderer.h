// terrainRenderer: draws the prepared landscape with GL: the sea quad, then the
// chosen mode, whole from client arrays below the level-of-detail depth and
// piece by piece (the adaptive choice's squares) from display lists
// compiled once per piece; with uniform levels (a switch), with the skirts
// between levels from arrays built each frame. It owns every display list it compiles and frees each when the
// mesh drops its piece.
#ifndef TERRAINRENDERER_H
#define TERRAINRENDERER_H

#include <array>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <GL/gl.h>

#include "heightField.h"
#include "pieceRegion.h"
#include "rememberedChoice.h"
#include "terrainLod.h"
#include "terrainMesh.h"
#include "workCrew.h"

class terrainRenderer {
public:
    // Pieces compiled into display lists per frame, at most.
    static const int compilesPerFrame = 64;

    struct scene {
        const heightField& field;
        terrainMesh& mesh;             // its pieces painted in the relief look, or not
        const terrainLod& flatLod;     // chunks over the grid heights
        const terrainLod& smoothLod;   // chunks over the Bezier samples
        pieceKind mode;   // what is drawn: the mode's pieces
        bool showLevels;               // each piece in its level's colour
        float pixelError;
        // Off only to show what they prevent: skirts (uniform levels), or
        // adaptive pieces each triangulated as if its neighbours asked for nothing.
        bool skirts;
        bool sea = true;               // off only to look through cracks
    };

    // One frame of the landscape under the current camera. Lighting, client
    // arrays and the matrix stay as they were; GL_AUTO_NORMAL ends off. In
    // the relief look (a painted mesh) pieces are smooth shaded and the sea
    // takes the sea's colour.
    void draw(const scene& s);
    // The level-of-detail pieces a frame from camera would draw, built in the
    // mesh's cache without GL (so on any thread, for a mesh no frame draws
    // meanwhile): the first frame that draws them then only hands them to GL.
    void buildPieces(const scene& s, const lodCamera& camera);
    // The pieces a frame from camera would draw, chosen now without GL (so
    // on any thread, for a renderer no other thread uses meanwhile) and kept:
    // the next draw, from that very camera with fog starting where fogFree
    // says (fogFreeDistance), draws them without choosing.
    void chooseAhead(const scene& s, const lodCamera& camera, double fogFree);
    // How near a piece must be for GL's fog to leave it untouched: a little
    // short of where linear fog starts, 0 when no fog has such a start (GL current).
    static double fogFreeDistance();
    // The camera of the last frame drawn by pieces; none before one.
    const std::optional<lodCamera>& lastCamera() const { return seenFrom; }
    // The blocks' levels the last frame's adaptive pieces were chosen under.
    const blockLevels& lastLevels() const { return levels; }

    // Switches for comparing pictures and costs; the defaults are the viewer's.
    struct switches {
        // On, chunks take uniform levels (every 1st, 2nd ... point) with
        // skirts where levels meet, as before the adaptive triangulation.
        bool uniformLevels = false;
        // Off, every piece is drawn in the fog.
        bool skipFogWhereNone = true;
        // Off, pieces hidden behind nearer land are drawn too.
        bool skipHidden = true;
        // Off, every side of a piece with a neighbour has its skirt, not only
        // those where levels meet.
        bool skirtsOnlyWhereLevelsMeet = true;
        // GL is told to start drawing what it has queued every this many
        // triangles of pieces and skirts; 0 leaves it all to the swap and
        // sends the skirts in one draw.
        std::size_t trianglesPerFlush = 8192;
        // Once this many bytes of compiled pieces' arrays are freed, their
        // pages go back to the system; 0 keeps them. Many small blocks among
        // others, they would stay the process's, while GL's lists take
        // memory of their own.
        std::size_t releasedBytesPerReturn = std::size_t(4) << 20;
        // When not 0, a display list drawn for the land instead of its
        // pieces, in the mode's state, counted as limitTriangles: the
        // benchmark's limit frame, the fewest triangles any quadtree of the
        // grid could draw, from one list.
        GLuint limitList = 0;
        std::size_t limitTriangles = 0;
        // Where display list names come from; GL may answer 0 (no names
        // left), and a test stands in for that through this.
        GLuint (*newLists)(GLsizei range) = glGenLists;
        // Pieces this renderer may compile in one frame: less where several
        // renderers (an endless world's tiles) share a frame's compiling.
        std::size_t compileLimit = compilesPerFrame;
        // When set, a frame's adaptive pieces not built yet are built on
        // these threads while it draws those before them (the same pieces,
        // sooner).
        workCrew* builders = nullptr;
    };
    switches settings;

    // What the last frame did, counted afresh each frame.
    struct frameStats {
        std::size_t triangles = 0;
        std::size_t pieces = 0;     // chunks and merged squares drawn
        std::size_t compiled = 0;   // pieces compiled into display lists
        bool chosen = false;        // the pieces were chosen by this draw, not before it
    std::size_t built = 0;      // pieces built on the builders' threads
        std::size_t fogless = 0;    // pieces drawn without fog, nearer than it starts
        std::size_t hidden = 0;     // pieces left out, nearer land hiding them
        std::size_t flushedAt = 0;  // triangles drawn when GL was last flushed
        std::size_t flushes = 0;
        // Bytes of arrays the pieces drawn still hold: those not compiled yet
        // (after compiling, GL holds the only copy).
        std::size_t arrays = 0;
        std::array<std::size_t, terrainLod::levelCount> perLevel{};   // pieces drawn per level
    };
    const frameStats& lastFrame() const { return stats; }

    std::size_t trianglesDrawn() const { return stats.triangles; }
    std::size_t piecesDrawn() const { return stats.pieces; }
    std::size_t piecesCompiled() const { return stats.compiled; }
    std::size_t arrayBytesHeld() const { return stats.arrays; }
    const std::array<std::size_t, terrainLod::levelCount>& piecesPerLevel() const { return stats.perLevel; }
    std::size_t piecesWithoutFog() const { return stats.fogless; }
    std::size_t piecesHidden() const { return stats.hidden; }
    std::size_t flushesDone() const { return stats.flushes; }
    // Display lists held now, over every piece and colouring.
    std::size_t listsHeld() const;
    // Their names.
    std::vector<GLuint> listNames() const;
    // Deletes every display list held (its owner is going away while GL is
    // current); pieces drawn later are compiled again.
    void freeLists();
    // Deletes the lists of the pieces the mesh has dropped since (each draw
    // starts so): for a mesh trimmed between its frames.
    void freeDropped(terrainMesh& mesh);
    // The sea's square at height 0 centred on (x, z), half wide, in the
    // relief look's colour or the plain one; the current colour is left as
    // the plain sea leaves it.
    static void drawSeaSquare(bool relief, float x, float z, float half);
    // Times freed memory went back to the system since this renderer began.
    std::size_t memoryReturns() const { return returns; }

    // The colour that marks a level when the levels are shown.
    static const float* levelColour(int level);

private:
    frameStats stats;
    std::size_t released = 0;   // bytes of arrays freed since memory last went back
    std::size_t returns = 0;
    bool levelsShown = false;

    // What the renderer keeps for one mesh piece, by the piece's id.
    struct pieceLists {
        // Per colouring: the piece's own colours, or one level colour; 0
        // while not compiled.
        GLuint list[2] = {0, 0};
        int draws = 0;                // frames drawn from arrays before compiling
        bool refused = false;         // GL gave no list name: stays on its arrays
    };
    std::unordered_map<std::uint64_t, pieceLists> kept;
    meshPiece skirts;   // the frame's skirts, kept for its arrays' room
    blockLevels levels;   // the frame's adaptive levels, kept for their room
    rememberedChoice lastChoice;   // the last frame's pieces, under those levels

    static void drawSea(float x = 0, float z = 0, float half = 50);
    static void drawReliefSea(float x = 0, float z = 0, float half = 50);
    static void seaQuad(float x = 0, float z = 0, float half = 50);
    void drawLand(const scene& s, pieceKind kind);
    void drawWhole(terrainMesh& mesh, pieceKind kind);
    void drawPieces(const scene& s, pieceKind kind);
    const rememberedChoice::pieces& piecesInView(const scene& s, const terrainLod& lod, pieceKind kind,
                                                 const lodCamera& camera, double fogFree, bool& chose);
    void drawChosen(const scene& s, const terrainLod& lod, const terrainLod::choice& c, pieceKind kind);
    meshPiece& pieceOf(const scene& s, const terrainLod& lod, const terrainLod::choice& c, pieceKind kind);
    void buildWhileDrawing(const scene& s, const terrainLod& lod, const std::vector<terrainLod::choice>& chosen,
                           pieceKind kind, const std::function<void(std::size_t)>& draw);
    void flushEvery();
    void drawSkirtBatches();
    void returnReleasedMemory();
    void drawSkirts(const scene& s, const terrainLod& lod, const std::vector<terrainLod::choice>& chosen,
                    const std::vector<int>& sides, pieceKind kind);
    std::vector<int> skirtsOf(const scene& s, const terrainLod& lod,
                              const std::vector<terrainLod::choice>& chosen, pieceKind kind) const;
    void drawListOrArrays(terrainMesh& mesh, meshPiece& piece, pieceKind kind, const float* colour);
    GLuint compile(terrainMesh& mesh, const meshPiece& piece, pieceKind kind, const float* colour);
    void drawArrays(const meshPiece& piece, pieceKind kind, const float* colour);
    static void pointArrays(const meshPiece& piece, bool normals, bool colours);
    static std::size_t trianglesOf(const meshPiece& piece, pieceKind kind);
    void release(meshPiece& piece);
    static lodCamera currentCamera();
    std::vector<terrainLod::choice> choose(const scene& s, const terrainLod& lod, const lodCamera& camera);
    std::optional<lodCamera> seenFrom;
};

#endif
