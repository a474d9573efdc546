// terrainRenderer: draws the prepared landscape with GL: the sea quad, then the
// chosen mode, whole from client arrays below the level-of-detail depth and
// chunk by chunk from display lists compiled once per piece from it, with the
// skirts between levels from arrays built each frame. It owns
// every display list it compiles and frees each when the mesh drops its piece.
#ifndef TERRAINRENDERER_H
#define TERRAINRENDERER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <GL/gl.h>

#include "heightField.h"
#include "terrainLod.h"
#include "terrainMesh.h"

class terrainRenderer {
public:
    enum drawMode { bezierSurface, litTriangles, wireOutlines };
    // Chunk pieces compiled into display lists per frame, at most.
    static const int compilesPerFrame = 64;

    struct scene {
        const heightField& field;
        terrainMesh& mesh;
        const terrainLod& flatLod;     // chunks over the grid heights
        const terrainLod& smoothLod;   // chunks over the Bezier samples
        drawMode mode;
        bool showLevels;               // each chunk in its level's colour
        float pixelError;
        bool skirts;                   // off only to show what they hide
        bool sea = true;               // off only to look through cracks
        bool relief = false;           // pieces painted in the relief look, smooth shaded, a sea-coloured sea
    };

    // One frame of the landscape under the current camera. Lighting, client
    // arrays and the matrix stay as they were; GL_AUTO_NORMAL ends off.
    void draw(const scene& s);

    std::size_t trianglesDrawn() const { return triangles; }
    std::size_t chunksDrawn() const { return chunks; }
    // Chunk pieces the last frame compiled into display lists.
    std::size_t piecesCompiled() const { return compiled; }
    // Bytes of arrays the last frame's chunk pieces still hold: those not
    // compiled yet (after compiling, GL holds the only copy).
    std::size_t arrayBytesHeld() const { return arrays; }
    const std::array<std::size_t, terrainLod::levelCount>& chunksPerLevel() const { return perLevel; }
    // Display lists held now, over every piece and variant.
    std::size_t listsHeld() const;
    // Chunk pieces the last frame drew without fog, being nearer than it starts.
    std::size_t piecesWithoutFog() const { return fogless; }
    // Off, every piece is drawn in the fog: for comparing pictures.
    bool skipFogWhereNone = true;
    // Chunk pieces the last frame left out, nearer land hiding them.
    std::size_t piecesHidden() const { return hidden; }
    // Off, pieces hidden behind nearer land are drawn too: for comparing pictures.
    bool skipHidden = true;
    // Off, every side of a piece with a neighbour has its skirt, not only
    // those where levels meet: for comparing pictures and costs.
    bool skirtsOnlyWhereLevelsMeet = true;
    // GL is told to start drawing what it has queued every this many
    // triangles of chunk pieces and skirts; 0 leaves it all to the swap and
    // sends the skirts in one draw: for comparing costs.
    std::size_t trianglesPerFlush = 8192;
    // Flushes the last frame made.
    std::size_t flushesDone() const { return flushes; }
    // Once this many bytes of compiled pieces' arrays are freed, their pages go
    // back to the system; 0 keeps them: for comparing. Many small blocks
    // among others, they would stay the process's, while GL's lists take
    // memory of their own.
    std::size_t releasedBytesPerReturn = std::size_t(4) << 20;
    // Times freed memory went back to the system since this renderer began.
    std::size_t memoryReturns() const { return returns; }

    // Where display list names come from; GL may answer 0 (no names left),
    // and a test stands in for that through this.
    GLuint (*newLists)(GLsizei range) = glGenLists;
    // The colour that marks a level when the levels are shown.
    static const float* levelColour(int level);

private:
    std::size_t triangles = 0;
    std::size_t chunks = 0;
    std::size_t compiled = 0;
    std::size_t fogless = 0;
    std::size_t hidden = 0;
    std::size_t flushedAt = 0;   // triangles drawn when GL was last flushed
    std::size_t flushes = 0;
    std::size_t arrays = 0;
    std::size_t released = 0;   // bytes of arrays freed since memory last went back
    std::size_t returns = 0;
    std::array<std::size_t, terrainLod::levelCount> perLevel{};
    bool levelsShown = false;

    // What a piece's display list draws: its own colours, outlines, or one colour.
    enum variant { ownColours = 0, outlines = 1, oneColour = 2 };
    // What the renderer keeps for one mesh piece, by the piece's id.
    struct pieceLists {
        GLuint list[3] = {0, 0, 0};   // per variant; 0 while not compiled
        int draws = 0;                // frames drawn from arrays before compiling
        bool refused = false;         // GL gave no list name: stays on its arrays
    };
    std::unordered_map<std::uint64_t, pieceLists> kept;
    meshPiece skirts;   // the frame's skirts, kept for its arrays' room

    void freeDropped(terrainMesh& mesh);
    void drawSea();
    void drawReliefSea();
    static void seaQuad();
    void drawWhole(terrainMesh& mesh, meshPiece& piece, bool outline);
    void drawChunks(const scene& s, int kind, bool outline);
    void drawChunk(const scene& s, const terrainLod& lod, const terrainLod::choice& c, int kind,
                   bool outline);
    void flushEvery();
    void drawSkirtBatches();
    void returnReleasedMemory();
    void drawSkirts(const scene& s, const terrainLod& lod, const std::vector<terrainLod::choice>& chosen,
                    const std::vector<int>& sides, int kind);
    std::vector<int> skirtsOf(const scene& s, const terrainLod& lod,
                              const std::vector<terrainLod::choice>& chosen, bool outline) const;
    static double fogFreeDistance();
    void drawPiece(terrainMesh& mesh, meshPiece& piece, variant v, const float* colour);
    GLuint compile(terrainMesh& mesh, const meshPiece& piece, variant v, const float* colour);
    void drawArrays(const meshPiece& piece, variant v, const float* colour);
    static void pointArrays(const meshPiece& piece, bool normals, bool colours);
    void release(meshPiece& piece);
    static lodCamera currentCamera();
};

#endif
