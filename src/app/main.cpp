// fractal-terrain: walk and float over a random fractal landscape.
#include <cstdio>

#include "application.h"
#include "landscapeFiles.h"
#include "options.h"

int main(int argc, char** argv)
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
        return runExport(parsed.values.recipe(), parsed.values.targets());   // no window, no display needed
    application app;
    app.main(parsed.values);   // ends the process itself: Escape, or the end of a finite run
}
