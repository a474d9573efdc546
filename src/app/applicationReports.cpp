// application: the caption, the on-screen figures, screenshot requests and the
// lines reporting exported files.
#include "application.h"

#include <cstdio>
#include <iostream>

#include "viewerText.h"

// Collects the viewer's live state into plain fact structs, whose wording is left to figureText
// and captionText, and passes screenshot and export requests on to the members that carry them
// out. Both texts read the same depth and progress sources, so the figures and the window title
// agree. showProgress redraws the title only when the work figures have moved, and finishExports
// waits for the exporter before its outcomes are printed.
std::vector<std::string> application::figureLines() const
{
    figureFacts facts;
    facts.framesPerSecond = meter.framesPerSecond();
    facts.millisPerFrame = meter.millisPerFrame();
    facts.triangles = endless ? endless->trianglesDrawn() : fractal.drawing.renderer.trianglesDrawn();
    // Without level of detail the bound keeps its default, so figureText can tell it was not set.
    if (fractal.drawing.mesh.usesLod())
        facts.bound = fractal.drawing.pixelError;
    facts.depth = fractal.depth();
    facts.mode = fractal.mode();
    facts.planView = usePlanCam;
    facts.x = player.position.x;
    facts.y = player.position.y;
    facts.z = player.position.z;
    facts.working = work.progress();
    if (endless) {
        // The pawn's position is relative to the world centre, so the two are added, in double,
        // before the tile under it is looked up.
        const std::array<double, 2> centre = fractal.land().worldCentre();
        const endlessView::tileIndex under{endlessTiles::tileOf(float(centre[0] + player.position.x)),
                                           endlessTiles::tileOf(float(centre[1] + player.position.z))};
        facts.tile = std::array<long long, 2>{under.first, under.second};
        facts.tileLevel = endless->levelShown(under);
    }
    return figureText(facts);
}

std::string application::caption() const
{
    captionFacts facts;
    facts.loadedFrom = fractal.loadedFrom();
    facts.loadedSummary = fractal.loadedSummary();
    facts.depth = fractal.depth();
    facts.decay = fractal.decay;
    facts.displacement = fractal.displacement;
    facts.generator = fractal.land().generator;
    // A landscape that cannot be eroded reports 0 passes, whatever count it still holds.
    facts.erosionPasses = fractal.land().erodible() ? fractal.land().erosionPasses : 0;
    facts.relief = fractal.relief();
    facts.seeded = settings.seeded;
    facts.seed = settings.seed;
    facts.working = work.progress();
    facts.landscapeShown = !makingFirstLandscape;
    return captionText(facts);
}

// The caption says what runs beside the view, and how far it is.
void application::showProgress()
{
    const landscapeWork::progressFigures now = work.figures();
    // Compares with the figures last shown, so the window manager is not called when nothing has
    // moved. A changed depth or decay alone does not refresh the title here.
    if (now == shownWork)
        return;
    shownWork = now;
    SDL_WM_SetCaption(caption().c_str(), nullptr);
}

void application::requestScreenshot(const std::string& path) { screenshots.requestNamed(path); }

void application::requestNumberedScreenshot() { screenshots.requestNumbered(); }

// An endless world's square is the one centred on the pawn, wherever it
// walks; the square shown lies around the world centre of the one held.
void application::exportLandscape()
{
    if (fractal.land().grownBy() == heightField::endless) {
        const std::array<double, 2> centre = fractal.land().worldCentre();
        exports.save(fractal.land().endlessSquareAt(centre[0] + player.position.x, centre[1] + player.position.z),
                     fractal.knownSeed(), fractal.relief());
    }
    else
        exports.save(fractal.land(), fractal.knownSeed(), fractal.relief());
}

void application::finishExports()
{
    // Must come before the report, so that outcomes added while finishing are printed too.
    exports.finish();
    reportExports();
}

void application::reportExports()
{
    for (const landscapeWriter::outcome& set : exports.finished()) {
        const std::vector<std::string>& saved = set.saved;
        // No saved names means the export failed, and error holds the reason. The last branch
        // reads two names, so a successful set must hold at least two.
        if (saved.empty())
            std::fprintf(stderr, "fractal-terrain: %s\n", set.error.c_str());
        else if (saved.size() == 4)
            std::cout << "Saved " << saved[0] << ", " << saved[1] << ", " << saved[2] << " and "
                      << saved[3] << "\n" << std::flush;
        else
            std::cout << "Saved " << saved[0] << " and " << saved[1] << "\n" << std::flush;
    }
}
