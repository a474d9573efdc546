// application: the endless world's tiles drawn around the pawn in place of
// the one square the landscape holds.
#include "application.h"
#include "heapBounds.h"

#include <algorithm>
#include <sstream>
#include <thread>

namespace {
// The tile set's workers: all but one core, at most four.
int tileThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u));
}
}

bool application::followEndless()
{
    const heightField& land = fractal.land();
    const std::optional<endlessWorld> world = land.world();
    if (land.generator != heightField::endless || land.grownBy() != heightField::endless || !world) {
        if (endless)
            endless->freeLists();
        endless.reset();
        return false;
    }
    const std::array<double, 2> centre = land.worldCentre();
    if (!endless || !endless->shows(*world, land.depth(), centre)) {
        if (endless)
            endless->freeLists();
        endless.reset();   // its threads stop before the next one's start
        // The square is not drawn meanwhile: the lists of the landscape before it go.
        fractal.drawing.renderer.freeLists();
        // The tiles' drawing makes the driver's per-frame buffers large.
        raiseHeapBounds();
        endless = std::make_unique<endlessView>(*world, land.depth(), centre, tileThreads(),
                                                endlessView::reachAt(land.depth()));
        endless->recordsTiles = views.isOpen();
        views.worldShown(*world, land.depth(), centre);
        lastPawnPosition = player.position;
        lastPawnTick = SDL_GetTicks();
    }
    const Uint32 now = SDL_GetTicks();
    const float seconds = float(elapsedMillis(lastPawnTick, now)) / 1000;
    float vx = 0, vz = 0;
    if (seconds > 0) {
        vx = (player.position.x - lastPawnPosition.x) / seconds;
        vz = (player.position.z - lastPawnPosition.z) / seconds;
        lastPawnPosition = player.position;
        lastPawnTick = now;
    }
    endless->follow(centre[0] + player.position.x, centre[1] + player.position.z, vx, vz);
    // A finite run makes every change in its frame, as it always has, so its
    // pictures are the same every time: each frame shows every tile at its level.
    if (!besideView)
        endless->finish();
    return true;
}

endlessView::style application::endlessStyle() const
{
    endlessView::style s;
    s.mode = fractal.mode();
    s.relief = fractal.relief();
    s.showLod = fractal.drawing.showLod;
    s.pixelError = fractal.drawing.pixelError;
    s.compiles = frameCompiles;
    s.choosers = pieceBuilders.get();
    return s;
}

void application::renderEndless() { endless->draw(endlessStyle()); }

void application::logEndlessFrame(double startedSeconds)
{
    if (!endless || !views.isOpen() || !endless->cameraSeen())
        return;
    const std::array<double, 2> pawn = endless->pawnAt();
    views.frameDrawn({startedSeconds, endlessStyle(), pawn[0], pawn[1], *endless->cameraSeen(), endless->tilesSeen()});
}

void application::noteEndlessTiles()
{
    if (!endless || !frames.isOpen())
        return;
    const endlessTiles::tally done = endless->tiles().figures();
    for (std::size_t level = 0; level < done.grown.size(); level++)
        if (done.grown[level] > 0) {
            std::ostringstream line;
            line << "tiles grown to level " << level << ": " << done.grown[level] << " in "
                 << done.milliseconds[level] << " ms";
            frames.note(line.str());
        }
    frames.note("tiles dropped: " + std::to_string(done.dropped));
}
