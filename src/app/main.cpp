// fractal-terrain: walk and float over a random fractal landscape.
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>

#include "application.h"
#include "exportRun.h"
#include "commandLine.h"

namespace {
int run(int argc, char** argv)
{
    // Checked before any window opens, so a mistyped option costs nothing.
    parsedOptions parsed = parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "fractal-terrain: %s\n%s", parsed.error.c_str(), usageText().c_str());
        return 2;
    }
    if (parsed.values.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (parsed.values.version) {
        std::fputs(versionText().c_str(), stdout);
        return 0;
    }
    if (parsed.values.exporting())
        return runExport(parsed.values.recipe(), parsed.values.targets(), !parsed.values.quiet);   // no window, no display needed
    application app;
    app.main(parsed.values);   // ends the process itself: Escape, or the end of a finite run
}
}

// Running out of memory or threads (a depth-10 landscape under a tight limit)
// ends the program with one line and status 1, not an abort; the file writers
// have removed their temporary files by then.
int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "fractal-terrain: out of memory\n");
    } catch (const std::system_error& failure) {
        // A thread or lock the system would not give: its reason alone says little.
        std::fprintf(stderr, "fractal-terrain: out of system resources (%s)\n", failure.what());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "fractal-terrain: %s\n", failure.what());
    }
    return 1;
}
