// frameLog: the frames' lines, flushed one by one.
#include "frameLog.h"

#include <cerrno>
#include <cstring>

frameLog::~frameLog()
{
    if (file)
        std::fclose(file);
}

bool frameLog::open(const std::string& path, std::string& error)
{
    // Mode "w" creates the file or empties an existing one.
    file = std::fopen(path.c_str(), "w");
    if (!file)
        error = "cannot write the frame log '" + path + "': " + std::strerror(errno);
    return file != nullptr;
}

void frameLog::frameDrawn(const frame& f)
{
    if (!file)
        return;
    // The line stays open here so that the optional sixth number can follow it.
    std::fprintf(file, "%.6f %.3f %.3f %zu %d", f.start, f.millis, double(f.bound), f.triangles, f.moving ? 1 : 0);
    if (f.lateTiles >= 0)
        std::fprintf(file, " %d", f.lateTiles);
    std::fputc('\n', file);
    // Flushed line by line, so that another program can read a frame as soon as it is logged.
    std::fflush(file);
}

void frameLog::note(const std::string& text)
{
    if (!file)
        return;
    std::fprintf(file, "# %s\n", text.c_str());
    std::fflush(file);
}
