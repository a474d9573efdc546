// Draws again the frames of an endless walk that the viewer's --view-log
// recorded, each twice: with every tile at the level the frame drew it, and
// with every tile at the level then wanted (the frame with every tile grown
// and built first), and counts the frames within the level of detail's
// bound of the second by the depth-buffer check of the tests
// (tests/support/depthCompare.h). A frame whose tiles were all drawn at
// their wanted levels is that frame: it is counted within without drawing,
// unless --draw-all asks to draw it too (which checks that claim).
// --coarser K is the control: every tile drawn K levels coarser than the
// frame drew it (at least the coarsest level grown), which the check should find out.
//
//   endless-replay VIEWLOG [--from S] [--to S] [--every N] [--threads T] [--draw-all] [--coarser K]
//
// --from / --to: only frames starting within those seconds of the
// monotonic clock (the frame log's first number); --every N: every Nth of
// them. Needs an X display. Prints the counts, then when the frames out of
// the bound came. A figure, not a test: nothing passes or fails.
#include <SDL.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "depthCompare.h"
#include "endlessView.h"

namespace {

struct recordedFrame {
    double start = 0;
    endlessView::style look;
    double pawnX = 0, pawnZ = 0;
    lodCamera camera{};
    std::map<endlessView::tileIndex, int> drawn, wanted;
};

struct recordedWalk {
    endlessWorld world;
    int depth = 0;
    std::array<double, 2> centre{};
    std::vector<recordedFrame> frames;
};

recordedFrame readFrame(std::istringstream& in)
{
    recordedFrame f;
    int mode = 0, relief = 0;
    in >> f.start >> f.look.pixelError >> mode >> relief >> f.pawnX >> f.pawnZ;
    f.look.mode = pieceKind(mode);
    f.look.relief = relief != 0;
    for (double& m : f.camera.modelview)
        in >> m;
    for (double& p : f.camera.projection)
        in >> p;
    for (int& v : f.camera.viewport)
        in >> v;
    std::size_t tiles = 0;
    in >> tiles;
    for (std::size_t t = 0; t < tiles; t++) {
        long long a = 0, b = 0;
        int drawn = -1, wanted = -1;
        in >> a >> b >> drawn >> wanted;
        if (drawn >= 0)
            f.drawn[{a, b}] = drawn;
        if (wanted >= 0)
            f.wanted[{a, b}] = wanted;
    }
    return f;
}

// The log's first world and its frames (a walk over one world).
bool readWalk(const char* path, recordedWalk& walk)
{
    std::ifstream file(path);
    std::string line;
    bool world = false;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "world" && !world) {
            in >> walk.world.seed >> walk.world.decay >> walk.world.displacement >> walk.depth >> walk.centre[0] >>
                walk.centre[1];
            world = !in.fail();
        } else if (kind == "world") {
            break;
        } else if (kind == "frame" && world) {
            recordedFrame f = readFrame(in);
            if (!in.fail())
                walk.frames.push_back(std::move(f));
        }
    }
    return world;
}

bool openWindow()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "endless-replay: SDL_Init: " << SDL_GetError() << "\n";
        return false;
    }
    // The viewer's framebuffer request: the check's slack counts 16-bit depth steps.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(depthPicture::size, depthPicture::size, 0, SDL_OPENGL | SDL_ANYFORMAT)) {
        std::cerr << "endless-replay: SDL_SetVideoMode: " << SDL_GetError() << "\n";
        return false;
    }
    glEnable(GL_DEPTH_TEST);
    return true;
}

// The frame under its own camera with the view holding those tiles at those levels.
depthPicture drawAgain(endlessView& view, const recordedFrame& f, const std::map<endlessView::tileIndex, int>& levels)
{
    glViewport(f.camera.viewport[0], f.camera.viewport[1], f.camera.viewport[2], f.camera.viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(f.camera.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(f.camera.modelview);
    view.holdExactly(f.pawnX, f.pawnZ, levels, f.look);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view.draw(f.look);
    return depthPicture::read();
}

struct replayOptions {
    const char* path = nullptr;
    double from = -1e300, to = 1e300;
    int every = 1;
    int threads = 4;
    bool drawAll = false;
    int coarser = 0;
};

bool parse(int argc, char** argv, replayOptions& o)
{
    for (int k = 1; k < argc; k++) {
        const std::string a = argv[k];
        const bool valued = k + 1 < argc;
        if (a == "--from" && valued)
            o.from = std::atof(argv[++k]);
        else if (a == "--to" && valued)
            o.to = std::atof(argv[++k]);
        else if (a == "--every" && valued)
            o.every = std::max(1, std::atoi(argv[++k]));
        else if (a == "--threads" && valued)
            o.threads = std::max(1, std::atoi(argv[++k]));
        else if (a == "--coarser" && valued)
            o.coarser = std::max(0, std::atoi(argv[++k]));
        else if (a == "--draw-all")
            o.drawAll = true;
        else if (!o.path && a[0] != '-')
            o.path = argv[k];
        else
            return false;
    }
    return o.path != nullptr;
}
}

int main(int argc, char** argv)
{
    replayOptions o;
    if (!parse(argc, argv, o)) {
        std::cerr << "usage: endless-replay VIEWLOG [--from S] [--to S] [--every N] [--threads T] [--draw-all] "
                     "[--coarser K]\n";
        return 2;
    }
    recordedWalk walk;
    if (!readWalk(o.path, walk)) {
        std::cerr << "endless-replay: no world in " << o.path << "\n";
        return 1;
    }
    if (!openWindow())
        return 1;
    glClearColor(1, 0, 0, 0);
    endlessView asDrawn(walk.world, walk.depth, walk.centre, o.threads);
    endlessView grownFirst(walk.world, walk.depth, walk.centre, o.threads);
    std::size_t inWindow = 0, sampled = 0, caughtUp = 0, compared = 0, within = 0, caughtUpDiffer = 0;
    int worst = 0;
    std::vector<double> outAt;   // seconds from the first frame in the window
    double first = -1;
    for (const recordedFrame& f : walk.frames) {
        if (f.start < o.from || f.start > o.to || inWindow++ % std::size_t(o.every) != 0)
            continue;
        sampled++;
        if (first < 0)
            first = f.start;
        const bool same = f.drawn == f.wanted && o.coarser == 0;
        caughtUp += same;
        if (same && !o.drawAll) {
            within++;
            continue;
        }
        std::map<endlessView::tileIndex, int> levels = f.drawn;
        for (auto& level : levels)
            level.second = std::max(tileReach().coarsest, level.second - o.coarser);
        const depthPicture ours = drawAgain(asDrawn, f, levels);
        const depthPicture full = drawAgain(grownFirst, f, f.wanted);
        const int bad = outOfBound(ours, full, f.look.pixelError, f.look.mode != pieceKind::outline);
        compared++;
        within += bad == 0;
        caughtUpDiffer += same && bad != 0;
        worst = std::max(worst, bad);
        if (bad != 0)
            outAt.push_back(f.start - first);
        if (ours.error != GL_NO_ERROR || full.error != GL_NO_ERROR) {
            std::cerr << "endless-replay: GL error " << ours.error << " / " << full.error << "\n";
            return 1;
        }
    }
    asDrawn.freeLists();
    grownFirst.freeLists();
    std::printf("frames %zu, sampled %zu (every %d), drawn as wanted %zu, compared %zu, within the bound %zu "
                "(%.1f %%), worst %d pixels out, drawn as wanted yet out %zu\n",
                inWindow, sampled, o.every, caughtUp, compared, within, sampled ? 100.0 * within / sampled : 0.0,
                worst, caughtUpDiffer);
    std::printf("  out of the bound at (s from the first frame):");
    for (double t : outAt)
        std::printf(" %.1f", t);
    std::printf("\n");
    return 0;
}
