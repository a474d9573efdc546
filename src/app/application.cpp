// application: construction, start-up and ending, and the scene's set-up.
#include "application.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "inputBacklog.h"
#include "landscapeFiles.h"
#include "landscapeReport.h"

application::application()
    : keys(nullptr), lighting(true), usePlanCam(false), mouseSensitivity(1), previousTick(0)
{
}

void application::main() { main(options()); }

void application::main(const options& chosen)
{
    start(chosen);
    if (chosen.finite())
        runFinite();
    runEndless();
}

void application::start(const options& chosen)
{
    settings = chosen;
    mouseSensitivity = chosen.mouseSensitivity;
    fractal.drawing.pixelError = chosen.pixelError;
    budget = frameBudget(0, chosen.pixelError);
    if (!settings.heightmap.empty())
        loadTerrainFile();
    if (!settings.frameLog.empty())
        openFrameLog();
    if (!settings.viewLog.empty())
        openViewLog();
    openWindow();
    glClearColor(0, 0, 0, 0);
    reshape(window.width(), window.height());
    myInit();
    SDL_WM_SetCaption(caption().c_str(), nullptr);
    SDL_WarpMouse(Uint16(window.width() / 2), Uint16(window.height() / 2));
    SDL_SetEventFilter(inputBacklog::filter);
    drainEvents();
    previousTick = SDL_GetTicks();
}

// Files being written are finished first: ending never leaves a pair half
// made. A landscape being made is abandoned and the endless world's tiles
// stop being grown and built: their threads must not outlive what exit()
// tears down.
void application::quit(int status)
{
    work.abandon();
    noteEndlessTiles();
    endless.reset();
    finishExports();
    std::exit(status);
}

// A bad heightmap is a bad input: one line and status 2, before any window.
// A file whose landscape is long work, in a run that goes on until Escape,
// is only checked here (file, format, header, size): it is read beside the
// view, with its first landscape.
void application::loadTerrainFile()
{
    const landscapeRecipe recipe = settings.recipe();
    std::string error;
    if (!checkLandscapeFile(recipe, fileDepth, error)) {
        printFileProblem(error);
        std::exit(2);
    }
    readingBeside = !settings.finite() && isLongStart(fileDepth, 0);
    if (!readingBeside && !readLandscapeFile(recipe, terrainFile))
        std::exit(2);
}

// A frame log that cannot be written ends the run before any window, as an
// unwritable screenshot ends it after: status 1 and the reason.
void application::openFrameLog()
{
    std::string error;
    if (!frames.open(settings.frameLog, error)) {
        std::cerr << "fractal-terrain: " << error << "\n";
        std::exit(1);
    }
}

void application::openViewLog()
{
    std::string error;
    if (!views.open(settings.viewLog, error)) {
        std::cerr << "fractal-terrain: " << error << "\n";
        std::exit(1);
    }
}

void application::myInit()
{
    usePlanCam = false;
    lighting = true;
    keys = SDL_GetKeyState(nullptr);
    pieceBuilders = std::make_unique<workCrew>(std::min(workCrew::availableThreads(), builderThreads));
    fractal.drawing.renderer.settings.builders = pieceBuilders.get();

    lights[0] = light(GL_LIGHT0, vertexVector(-100, 10, -100, 1), vertexVector(0, 0, 0, 0),
                      vertexVector(1, 0, 0, 0), true);
    lights[1] = light(GL_LIGHT1, vertexVector(100, 50, -100, 1), vertexVector(0, 0, 0, 0),
                      vertexVector(0, 1, 0, 0), true);
    lights[2] = light(GL_LIGHT2, vertexVector(-100, 10, 100, 1), vertexVector(0, 0, 0, 0),
                      vertexVector(0, 0, 1, 0), true);

    grid.resize(100);
    initCameras();
    cube.initCube();
    ground.initGround();
    triangle.initTriangle();
    besideView = !settings.finite();
    const landscapeRecipe recipe = settings.recipe();
    const int depth = recipe.heightmap.empty() ? recipe.depth : fileDepth;
    // An endless world is never eroded: its passes are no work.
    const bool endless = recipe.heightmap.empty() && recipe.generator == heightField::endless;
    const int passes = endless ? 0 : recipe.erosion;
    const bool longStart = besideView && isLongStart(depth, passes);
    if (longStart)
        fractal.initSea();   // sea and sky until the first landscape is made beside them
    else
        fractal.initFractal(recipe, terrainFile);
    grid.visible = false;
    fractal.wireframe = false;
    fractal.bezierMode = true;
    player.teleport(vertexVector(-80, 100, -80, 0), -0.785f, -0.785f);
    if (settings.relief)
        setLook(true);

    window.applyGrab();

    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHT2);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_MAP2_VERTEX_3);

    if (longStart)
        makeFirstLandscape();
    else
        announceFirstLandscape();
}

// The recipe's landscape beside the view, drawn with the view's switches
// (initFractal's own are both off); the file read before the window, or
// there first, stays until the landscape is shown. Only the worker touches
// the file and its problem until then.
void application::makeFirstLandscape()
{
    const landscapeRecipe recipe = settings.recipe();
    landscapeFile* file = &terrainFile;
    std::string* problem = readingBeside ? &fileProblem : nullptr;
    stepProgress* reading = &work.taskSteps();
    working = keyPress();
    makingFirstLandscape = true;
    work.start(fractal, [recipe, file, problem, reading](cFractal& copy) {
        if (problem && !loadLandscapeFile(recipe, *file, *problem, reading))
            return landscapeChange::made(landscapeChange::depth);   // the sea stays, the viewer ends
        const bool smooth = copy.bezierMode, outlines = copy.wireframe;
        copy.initFractal(recipe, *file);
        copy.bezierMode = smooth;
        copy.wireframe = outlines;
        copy.prepareDrawing();
        return landscapeChange::made(landscapeChange::depth);
    }, readingBeside ? readingFileText()
                     : firstLandscapeText(recipe.heightmap.empty() ? recipe.depth : fileDepth, recipe.erosion,
                                          !recipe.heightmap.empty()),
       0, recipe.erosion > 0 ? landscapeWork::priority::belowTheView : landscapeWork::priority::asTheView);
    showProgress();
}

void application::finishReadingBeside()
{
    if (!readingBeside)
        return;
    readingBeside = false;
    if (!fileProblem.empty()) {
        printFileProblem(fileProblem);
        quit(2);
    }
    printFileNote(terrainFile);
}

// The start-up lines, once the first landscape is shown.
void application::announceFirstLandscape()
{
    printFirstLandscape(settings.recipe(), terrainFile, fractal);
    terrainFile = landscapeFile();   // the landscape holds the heights now
    makingFirstLandscape = false;
    instructions();
}

// The plan camera looks straight down on the origin, +z at the top of the picture.
void application::initCameras()
{
    planCam.eye.set(0, 250, 0);
    planCam.target.set(0, 0, 0);
    planCam.up.set(0, 0, 1);
}

void application::instructions()
{
    std::cout << "arrow keys move camera\n"
              << "mouse looks around\n"
              << "L-alt modifies strafe/turn\n"
              << "R-alt toggles strafe\n"
              << "z/x strafe left/right\n"
              << "space/c float up/down\n"
              << "PageUp/Down look up/down\n\n"
              << "asdw, fght and jkli move lights\n"
              << "1,2,3 toggle lights\n"
              << "F5 Toggle lighting\n"
              << "F1 Toggle wireframe\n"
              << "tab toggle plancam/playercam\n"
              << std::flush;   // seen at once even when standard output is a pipe
}
