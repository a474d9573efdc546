// pieceCache: the level-of-detail pieces the mesh has built, kept by region while they
// fit a budget, the ones used longest ago dropped first. No GL.
#ifndef PIECECACHE_H
#define PIECECACHE_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "meshPiece.h"
#include "pieceRegion.h"

class pieceCache {
public:
    // The piece kept for region, marked used in this frame; null when none is.
    meshPiece* find(const pieceRegion& region);
    // Keeps a piece just built for region, used in this frame, counted as it is now.
    meshPiece& keep(const pieceRegion& region, meshPiece&& piece);
    // Drops the pieces used longest ago until the kept ones take at most
    // budget bytes; pieces used in the current frame stay. Then starts a new
    // frame. The dropped pieces' ids are appended to dropped.
    void endFrame(std::size_t budget, std::vector<std::uint64_t>& dropped);
    // Between frames, as endFrame with no new frame started: the pieces of
    // the frame ended last stay when keepLastFrame, else any may go (those
    // kept since, built ahead of a frame, too): a budget many meshes share.
    void trim(std::size_t budget, bool keepLastFrame, std::vector<std::uint64_t>& dropped);
    // Drops every piece, appending their ids to dropped.
    void clear(std::vector<std::uint64_t>& dropped);
    std::size_t bytes() const { return keptBytes; }

private:
    struct entry {
        meshPiece piece;
        std::size_t bytes = 0;   // as built, whether or not released since
        std::uint64_t lastFrame = 0;
    };
    std::unordered_map<pieceRegion, entry, pieceRegionHash> pieces;
    std::size_t keptBytes = 0;
    std::uint64_t frame = 1;

    // Drops pieces last used before the frame `before`, oldest first, until within budget.
    void dropOldest(std::size_t budget, std::uint64_t before, std::vector<std::uint64_t>& dropped);
};

#endif
