// viewLog: the endless world's frames, a line each, flushed one by one.
#include "viewLog.h"

#include <cerrno>
#include <cstring>

viewLog::~viewLog()
{
    // A log that was never opened, or whose open failed, holds a null pointer, which fclose must
    // not be given.
    if (file)
        std::fclose(file);
}

bool viewLog::open(const std::string& path, std::string& error)
{
    file = std::fopen(path.c_str(), "w");
    if (!file)
        error = "cannot write the view log '" + path + "': " + std::strerror(errno);
    return file != nullptr;
}

// %.9g gives a float's bits back, %.17g a double's.
void viewLog::worldShown(const endlessWorld& world, int depth, std::array<double, 2> centre)
{
    if (!file)
        return;
    // Varargs carry a float as a double; nine significant digits are still enough, since the
    // values began as floats.
    std::fprintf(file, "world %u %.9g %.9g %d %.17g %.17g\n", world.seed, double(world.decay),
                 double(world.displacement), depth, centre[0], centre[1]);
    std::fflush(file);
}

void viewLog::frameDrawn(const frame& f)
{
    if (!file)
        return;
    // The line has no newline yet: the loops below append to it, each value led by its own space,
    // and only the final fputc ends it.
    std::fprintf(file, "frame %.6f %.9g %d %d %.17g %.17g", f.start, double(f.look.pixelError), int(f.look.mode),
                 f.look.relief ? 1 : 0, f.pawnX, f.pawnZ);
    for (double m : f.camera.modelview)
        std::fprintf(file, " %.17g", m);
    for (double p : f.camera.projection)
        std::fprintf(file, " %.17g", p);
    for (int v : f.camera.viewport)
        std::fprintf(file, " %d", v);
    // The count goes ahead of the tiles, so a reader knows how many groups of four follow; with no
    // tiles the line ends in 0.
    std::fprintf(file, " %zu", f.tiles.size());
    for (const endlessView::tileSeen& t : f.tiles)
        std::fprintf(file, " %lld %lld %d %d", (long long)t.tile.first, (long long)t.tile.second, t.drawn, t.wanted);
    std::fputc('\n', file);
    std::fflush(file);
}
