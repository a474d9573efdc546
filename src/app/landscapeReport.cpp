// landscapeReport: the landscape's console lines, each text here alone.
#include "landscapeReport.h"

#include <cstdio>
#include <iostream>

bool readLandscapeFile(const landscapeRecipe& recipe, landscapeFile& file)
{
    // Reset first, so that nothing of an earlier read remains, even when the recipe names no
    // heightmap.
    file = landscapeFile();
    // Having no heightmap counts as success, with file left empty.
    if (recipe.heightmap.empty())
        return true;
    std::string error;
    if (!loadLandscapeFile(recipe, file, error)) {
        printFileProblem(error);
        return false;
    }
    printFileNote(file);
    return true;
}

void printFileProblem(const std::string& error) { std::fprintf(stderr, "fractal-terrain: %s\n", error.c_str()); }

void printFileNote(const landscapeFile& file)
{
    if (!file.contents.note.empty())
        printFileProblem(file.contents.note);
}

namespace {
void printKeyHelp()
{
    // Flushed so that the text shows at once even when the output is a pipe or a file, which is
    // buffered in blocks.
    std::cout << "Press +/- to change number of points.\n"
              << "Press [/] to change decay.\n"
              << "Press </> to change the max displacement.\n"
              << "Press return to redraw\n\n"
              << std::flush;
}

void printLoaded(const std::string& name, const landscapeFile& file, const cFractal& fractal)
{
    std::cout << "Loaded " << name << ": ";
    if (file.throughGdal)
        std::cout << elevationSummary(file.contents) << ", " << file.contents.filledPoints
                  << " no-data points filled, N: " << fractal.depth() << "\n";
    else
        std::cout << "N: " << fractal.depth() << ", heights from " << fractal.lowest() << " to "
                  << fractal.highest() << "\n";
    std::cout << std::flush;
}

const char* parameterName(landscapeChange::parameterKind parameter)
{
    switch (parameter) {
    case landscapeChange::depth:        return "N";
    case landscapeChange::decay:        return "Decay";
    case landscapeChange::displacement: return "Displacement";
    // Leaves the switch for the return below, which also covers a value outside the list. Without
    // a default, compilers can warn of a kind that is not handled.
    case landscapeChange::erosion:      break;
    }
    return "Erosion";
}
}

void printFirstLandscape(const landscapeRecipe& recipe, const landscapeFile& file,
                         const cFractal& fractal)
{
    printKeyHelp();
    // A heightmap comes before the generator: its line replaces both the generator's and the
    // parameter line.
    if (!recipe.heightmap.empty()) {
        printLoaded(recipe.heightmap, file, fractal);
        return;
    }
    if (recipe.generator == heightField::endless) {
        printGenerator(fractal);
        // The recipe still holds the passes asked for, so this says why the parameter line below
        // shows none.
        if (recipe.erosion > 0)
            printNotErodible();
    }
    printParameters(fractal);
}

void printNotErodible()
{
    std::cout << "Erosion needs a bounded landscape: the endless world is left as grown\n" << std::flush;
}

void printParameters(const cFractal& fractal)
{
    std::cout << "N: " << fractal.depth() << "," << "Decay: " << fractal.decay << ", "
              << "Displacement: " << fractal.displacement;
    // A pass count above 0 is not enough: the passes are shown only for a landscape that can be
    // eroded.
    if (fractal.land().erosionPasses > 0 && fractal.land().erodible())
        std::cout << ", Erosion: " << fractal.land().erosionPasses;
    std::cout << "\n" << std::flush;
}

void printGenerator(const cFractal& fractal)
{
    std::cout << "Generator: " << heightField::generatorName(fractal.land().generator) << "\n"
              << std::flush;
}

bool printChange(const landscapeChange& change, const cFractal& fractal)
{
    switch (change.result) {
    case landscapeChange::changed:
        printParameters(fractal);
        return true;
    case landscapeChange::atLimit:
        // A depth held at an upper limit of 10, for example, reads "N is already at its maximum,
        // 10".
        std::cout << parameterName(change.parameter) << " is already at its "
                  << (change.upwards ? "maximum" : "minimum") << ", " << change.value << "\n"
                  << std::flush;
        return false;
    case landscapeChange::notForFiles:
        std::cout << "Decay applies to grown landscapes only: press Return to grow one\n" << std::flush;
        return false;
    case landscapeChange::notErodible:
        printNotErodible();
        return false;
    }
    // Reached only by a result outside the cases above, which counts as no change.
    return false;
}
