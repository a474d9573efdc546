// endlessView: what a frame asks the builders for, and which tiles it sees
// late or may see.
#include "endlessView.h"

#include <algorithm>
#include <tuple>

#include "lodFrustum.h"

// Asks the builders for each tile near enough whose level held differs from
// the one drawn (or drawn in another style): first the tiles not drawn at
// all, then those drawn finer than now held (whose memory the set has
// already given up), then the rest, each those the frame may see first
// (what the next frames need), then nearest first; a tile under way is
// not asked for again until it is built. Notes whether the picture is
// behind. Without waiting, while a builder holds the requests, the last
// ones stand.
void endlessView::ask(bool wait)
{
    behind = false;
    lateInView = 0;
    seen.clear();
    std::vector<std::pair<std::tuple<int, bool, float>, request>> wanted;
    const std::int64_t a0 = endlessTiles::tileOf(float(pawnX - drawRadius)), a1 = endlessTiles::tileOf(float(pawnX + drawRadius));
    const std::int64_t b0 = endlessTiles::tileOf(float(pawnZ - drawRadius)), b1 = endlessTiles::tileOf(float(pawnZ + drawRadius));
    std::unique_lock<std::mutex> hold(lock, std::defer_lock);
    const bool asking = lockFor(hold, wait);
    for (std::int64_t a = a0; a <= a1; a++)
        for (std::int64_t b = b0; b <= b1; b++) {
            const tileIndex tile{a, b};
            const float distance = distanceTo(tile);
            const auto found = held.find(tile);
            if (distance > drawRadius || found == held.end())
                continue;
            const std::shared_ptr<const endlessTiles::tileHeights>& heights = found->second.ready;
            const int wantedLevel = found->second.wanted;
            const auto drawn = shown.find(tile);
            // The tile's frustum, built once when first needed; none before a frame.
            std::optional<lodFrustum> view;
            auto seenBy = [&]() -> const lodFrustum* {
                if (!view && lastCamera)
                    view = frustumOf(tile);
                return view ? &*view : nullptr;
            };
            const tileDrawing* drawing = drawn == shown.end() ? nullptr : drawn->second.get();
            lateInView += wantedLevel >= 0 && !drawnAsWanted(drawing, wantedLevel) && seenBy() &&
                          isLateInView(*seenBy(), drawing);
            if (recordsTiles && mayBeSeen(seenBy()))
                seen.push_back({tile, drawn == shown.end() ? -1 : drawn->second->level, wantedLevel});
            if (!heights) {
                behind = behind || wantedLevel >= 0;
                continue;
            }
            behind = behind || wantedLevel > heights->level;
            if (drawn != shown.end() && drawn->second->level == heights->level &&
                drawn->second->styleNumber == styleNumber)
                continue;
            behind = true;
            if (!asking || building.count(tile))
                continue;
            request r{tile, heights, lastStyle, styleNumber, {}, lastCamera.has_value()};
            if (lastCamera) {
                const std::array<float, 2> offset = offsetOf(tile);
                r.camera = moved(*lastCamera, offset[0], offset[1]);
            }
            const int order = drawn == shown.end() ? 0 : drawn->second->level > heights->level ? 1 : 2;
            wanted.push_back({{order, !mayBeSeen(seenBy()), distance}, std::move(r)});
        }
    if (!asking) {
        missedLock = missedLock || behind;
        return;
    }
    std::sort(wanted.begin(), wanted.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    requests.clear();
    for (auto& w : wanted)
        requests.push_back(std::move(w.second));
    wake.notify_all();
}

// Whether the tile is drawn as a frame with every tile grown and built first
// would draw it: at that level, in this style.
bool endlessView::drawnAsWanted(const tileDrawing* drawn, int wantedLevel) const
{
    return drawn && drawn->level == wantedLevel && drawn->styleNumber == styleNumber;
}

// Whether a tile drawn otherwise than wanted may be in view: its frustum
// against its box, or for a tile not drawn yet, against a box as high as
// the displacement reaches either way.
bool endlessView::isLateInView(const lodFrustum& view, const tileDrawing* drawn) const
{
    const float half = endlessWorld::tileSize / 2, reach = 2 * world.displacement;
    const lodBox box = drawn ? lodBox{{-half, drawn->low, -half}, {half, drawn->high, half}}
                             : lodBox{{-half, -reach, -half}, {half, reach, half}};
    return view.place(box) != lodFrustum::outside;
}

// Whether a tile at any level may be in view (always, before a frame's
// camera): no height is farther from 0 than half of every level's range
// together, and a skirt hangs at most the tile's height range below it.
bool endlessView::mayBeSeen(const lodFrustum* view) const
{
    if (!view)
        return true;
    const float half = endlessWorld::tileSize / 2;
    const lodBox box{{-half, -3 * highest, -half}, {half, highest, half}};
    return view->place(box) != lodFrustum::outside;
}

// The last frame's view frustum in the tile's coordinates (a frame seen).
lodFrustum endlessView::frustumOf(tileIndex tile) const
{
    const std::array<float, 2> offset = offsetOf(tile);
    return lodFrustum(moved(*lastCamera, offset[0], offset[1]));
}
