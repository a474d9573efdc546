// pieceCache: finding, keeping and dropping built pieces by region.
#include "pieceCache.h"

#include <algorithm>
#include <utility>

// Keeps built pieces by region with a running byte total, and drops the stalest once that total
// passes a budget. Finding or keeping a piece stamps it with the current frame number, and
// eviction compares those stamps with a cutoff. What is handed out points into the map, so it
// lasts only until that piece is dropped.
meshPiece* pieceCache::find(const pieceRegion& region)
{
    auto found = pieces.find(region);
    if (found == pieces.end())
        return nullptr;
    found->second.lastFrame = frame;
    return &found->second.piece;
}

meshPiece& pieceCache::keep(const pieceRegion& region, meshPiece&& piece)
{
    entry& e = pieces[region];
    e.piece = std::move(piece);
    e.lastFrame = frame;
    e.bytes = e.piece.bytes();
    keptBytes += e.bytes;
    return e.piece;
}

void pieceCache::endFrame(std::size_t budget, std::vector<std::uint64_t>& dropped)
{
    // Must come before the increment, which would make this frame's pieces old enough to drop.
    dropOldest(budget, frame, dropped);
    frame++;
}

void pieceCache::trim(std::size_t budget, bool keepLastFrame, std::vector<std::uint64_t>& dropped)
{
    // With frame at 6, frame 5 ended last: cutoff 5 spares stamps 5 and 6, cutoff 7 spares
    // neither.
    dropOldest(budget, keepLastFrame ? frame - 1 : frame + 1, dropped);
}

void pieceCache::dropOldest(std::size_t budget, std::uint64_t before, std::vector<std::uint64_t>& dropped)
{
    if (keptBytes <= budget)
        return;
    std::vector<std::pair<std::uint64_t, pieceRegion>> old;   // last frame, region
    for (const auto& kept : pieces)
        if (kept.second.lastFrame < before)
            old.emplace_back(kept.second.lastFrame, kept.first);
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [lastFrame, region] : old) {
        if (keptBytes <= budget)
            break;
        auto found = pieces.find(region);
        // Subtracts the size recorded by keep, so the total stays exact even if the arrays were
        // released since.
        keptBytes -= found->second.bytes;
        if (found->second.piece.id)
            dropped.push_back(found->second.piece.id);
        pieces.erase(found);
    }
}

void pieceCache::clear(std::vector<std::uint64_t>& dropped)
{
    for (const auto& kept : pieces)
        if (kept.second.piece.id)
            dropped.push_back(kept.second.piece.id);
    pieces.clear();
    keptBytes = 0;
}
