// terrainRenderer: one piece into GL, from its arrays or from the display
// list it is compiled into, and the memory its arrays gave back.
#include "terrainRenderer.h"

#include <GL/gl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// Enables and points GL's arrays at the piece's interleaved vertices; the
// caller pushes and pops the client array state around it.
void terrainRenderer::pointArrays(const meshPiece& piece, bool normals, bool colours)
{
    const meshVertex& first = piece.vertices[0];
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(meshVertex), first.position);
    if (normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, sizeof(meshVertex), first.normal);
    }
    if (colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(meshVertex), first.colour);
    }
}

// GL keeps the compiled copy; a piece's arrays are not needed again.
// Swapped for empty ones: assigning {} would empty them but keep their memory.
void terrainRenderer::release(meshPiece& piece)
{
    released += piece.bytes();
    decltype(piece.vertices)().swap(piece.vertices);
    decltype(piece.triangles)().swap(piece.triangles);
    decltype(piece.lines)().swap(piece.lines);
}

// At about 2 ms a time, only once a few megabytes are free: at most a few
// times while a new view's pieces are compiled.
void terrainRenderer::returnReleasedMemory()
{
    if (settings.releasedBytesPerReturn == 0 || released < settings.releasedBytesPerReturn)
        return;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    released = 0;
    returns++;
}

// Drawn in colour when one is given, else in the piece's own colours.
void terrainRenderer::drawArrays(const meshPiece& piece, pieceKind kind, const float* colour)
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        pointArrays(piece, kind != pieceKind::outline, !colour && (piece.flatShaded || piece.painted));
        if (colour)
            glColor3fv(colour);
        if (!piece.lines.empty())
            glDrawElements(GL_LINES, GLsizei(piece.lines.size()), GL_UNSIGNED_INT, piece.lines.data());
        else if (piece.triangles.empty())
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(piece.vertices.size()));
        else
            glDrawElements(GL_TRIANGLES, GLsizei(piece.triangles.size()), GL_UNSIGNED_INT,
                           piece.triangles.data());
    glPopClientAttrib();
    stats.triangles += trianglesOf(piece, kind);
}

// A piece seen in one frame only (a new landscape, a passing view) is not
// worth compiling: drawn from its arrays the first time, compiled the second,
// its arrays released then. Compiling costs about a millisecond a piece, so a
// frame compiles a few and leaves the rest to the frames after it. A piece GL
// gives no list name for keeps its arrays and is drawn from them.
void terrainRenderer::drawListOrArrays(terrainMesh& mesh, meshPiece& piece, pieceKind kind,
                                       const float* colour)
{
    pieceLists& lists = kept[piece.id];
    GLuint& list = lists.list[colour ? 1 : 0];
    if (!list) {
        const bool wait = lists.draws == 0 || stats.compiled >= settings.compileLimit;
        if (!lists.refused && !wait) {
            list = compile(mesh, piece, kind, colour);
            lists.refused = list == 0;
        }
        if (!list) {
            lists.draws++;
            drawArrays(piece, kind, colour);
            return;
        }
        stats.compiled++;
        release(piece);
    }
    glCallList(list);
    stats.triangles += trianglesOf(piece, kind);
}

// The piece in colour (or its own colours) compiled into a new display list, or 0, nothing
// compiled, when GL has no list name to give. Client array state only
// matters while compiling: the list keeps the data.
GLuint terrainRenderer::compile(terrainMesh& mesh, const meshPiece& piece, pieceKind kind,
                                const float* colour)
{
    const GLuint name = settings.newLists(1);
    if (!name)
        return 0;
    const bool outline = kind == pieceKind::outline;
    const bool perVertexColour =
        !colour && (piece.triangles.empty() || piece.flatShaded || piece.painted);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        pointArrays(piece, !outline, perVertexColour);
        glNewList(name, GL_COMPILE);
        if (colour)
            glColor3fv(colour);
        if (!piece.lines.empty())
            glDrawElements(GL_LINES, GLsizei(piece.lines.size()), GL_UNSIGNED_INT, piece.lines.data());
        else if (outline)
            glDrawElements(GL_LINES, GLsizei(piece.surfaceTriangles * terrainMesh::outlineIndices),
                           GL_UNSIGNED_INT, mesh.outlinePattern(piece.surfaceTriangles).data());
        else if (piece.triangles.empty())
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(piece.vertices.size()));
        else
            glDrawElements(GL_TRIANGLES, GLsizei(piece.triangles.size()), GL_UNSIGNED_INT,
                           piece.triangles.data());
        glEndList();
    glPopClientAttrib();
    return name;
}
