// application: owns every scene object, opens the window, builds the scene
// and runs the endless event / update / draw loop.
#ifndef APPLICATION_H
#define APPLICATION_H

#include <SDL.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "camera.h"
#include "endlessView.h"
#include "fractal4.h"
#include "landscapeKeys.h"
#include "landscapeWork.h"
#include "landscapeWriter.h"
#include "frameBudget.h"
#include "frameLog.h"
#include "viewLog.h"
#include "frameMeter.h"
#include "framePacer.h"
#include "light.h"
#include "options.h"
#include "overlay.h"
#include "pawn.h"
#include "planMarker.h"
#include "screenshotRequests.h"
#include "shape.h"
#include "viewerWindow.h"
#include "workCrew.h"

class application {
public:
    camera playerCam;
    camera planCam;
    pawn player;
    light lights[3];
    const Uint8* keys;
    bool lighting;
    bool usePlanCam;
    cGround ground;
    cCube cube;
    cGrid grid;
    cTriangle triangle;
    cFractal fractal;
    // While the landscape is an endless world's square: that world's tiles
    // around the pawn, drawn in its place.
    std::unique_ptr<endlessView> endless;
    planMarker marker;                 // the pawn in the plan view
    bool showFigures = false;          // the on-screen figures (F4)
    frameMeter meter;
    overlay figures;
    double mouseSensitivity;           // factor on the mouse look, from --mouse-sensitivity

    application();

    void main();                       // never returns
    // As main(), then ends by itself when the options ask for a finite run.
    [[noreturn]] void main(const options& chosen);
    // Start-up up to the first pass: window, caption, scene, drained queue.
    void start(const options& chosen);

    void reshape(int width, int height);
    void myInit();
    void initCameras();
    void instructions();
    void processKeys(SDL_KeyboardEvent* event);
    void processMotion(SDL_MouseMotionEvent* event);
    void updateWorld(int elapsed);
    void updateLighting();
    void renderScene();
    // Shows the frame's picture: over the endless loop's moving frames, in
    // the pacer's rhythm (framePacer::handOver).
    void handOverPicture();
    void renderCamera();
    void lightScene();
    void renderWorld();

    // One pass of the loop: every queued event, the world update, one frame.
    void runPass();
    // Handles every event that arrived by now, in arrival order, and adds the
    // mouse motion summed meanwhile (inputBacklog) to the pawn's.
    void takeEvents();
    // True when the next pass may show something new: input came in the last
    // pass, a key that acts while held is down, or drawing is still catching
    // up (pieces compiled), or the last frame left GL's current normal other
    // than it found it, so the next frame's sea, which takes that normal, is
    // shaded otherwise. Otherwise the endless loop waits for input.
    bool somethingMoves() const;
    // The on-screen figures: frame rate and time, triangles drawn, depth,
    // drawing mode and view, the pawn's position.
    std::vector<std::string> figureLines() const;
    // Milliseconds between two tick readings, correct across the 2^32 wrap.
    static int elapsedMillis(Uint32 previous, Uint32 current);

    // The window caption: program name, generation parameters, the generator
    // when it is not midpoint, and any seed.
    std::string caption() const;
    // Has the next renderScene save its finished picture to path, read back
    // before the swap; the outcome is given by screenshotError() after it.
    void requestScreenshot(const std::string& path);
    // Has the next renderScene save its picture as terrain-NNNN.png (F12),
    // once for each request; a failure is reported on standard error.
    void requestNumberedScreenshot();
    // Switches the relief look on or off (F3, --look): the coloured lights are
    // off while it is on, as they were before it when it goes off.
    void setLook(bool relief);
    // Has landscape-NNNN.png and .obj of the landscape shown written beside
    // the loop (E); a line says so once they are complete.
    void exportLandscape();
    // Prints a line for each pair of files finished since the last pass.
    void reportExports();
    // Ends the process with status, once every pair asked for is written.
    [[noreturn]] void quit(int status);
    const std::string& screenshotError() const { return screenshots.error(); }

private:
    Uint32 previousTick;
    options settings;
    screenshotRequests screenshots;
    landscapeFile terrainFile;         // --heightmap, read before the window opens (a large one beside the view)
    int fileDepth = 0;                 // the depth of the --heightmap file's landscape
    bool readingBeside = false;        // terrainFile is read beside the view, with the first landscape
    std::string fileProblem;           // why the file read beside the view failed; empty while it has not
    landscapeWriter exports;           // E's files, written beside the loop
    // Long changes of the landscape, made beside the view (endless runs only:
    // a finite run makes every change in its frame, as it always has).
    landscapeWork work;
    bool besideView = false;
    keyPress working;                  // the key whose change runs; SDLK_UNKNOWN for the first landscape
    std::deque<keyPress> waiting;      // keys that act once the changes asked before them are shown
    landscapeWork::progressFigures shownWork;   // the progress the caption shows
    bool makingFirstLandscape = false;   // the first landscape is being made beside the view
    bool plainLights[3] = {};          // the coloured lights as they were before the relief look

    // Pacing of the endless loop: input seen by the last takeEvents, and
    // whether the last frame changed the current normal.
    bool inputTaken = false;
    bool normalChanged = false;
    framePacer pacer;
    // The level of detail's bound while the view moves (off until a loop
    // chooses it), and whether the last takeEvents turned the view.
    frameBudget budget{0, terrainLod::defaultPixelError};
    bool motionTaken = false;
    // Pieces a moving frame of the endless loop compiles at most (capCompiles).
    static const std::size_t movingCompiles = 8;
    bool capCompiles = false;
    // The endless loop hands moving frames' pictures over in rhythm
    // (pacedPictures); pictureMoves: the frame being drawn moves.
    bool pacedPictures = false;
    bool pictureMoves = false;
    // Pieces the frame may compile into display lists, over the landscape
    // or over every tile of an endless world (chooseBound).
    std::size_t frameCompiles = terrainRenderer::compilesPerFrame;
    // Build the pieces a frame needs that are not built yet (terrainRenderer::switches::builders).
    std::unique_ptr<workCrew> pieceBuilders;
    static constexpr int builderThreads = 8;   // at most
    frameLog frames;                   // --frame-log
    viewLog views;                     // --view-log
    viewerWindow window;

    void loadTerrainFile();
    void openFrameLog();
    void openViewLog();
    void recordFrame(framePacer::clock::time_point started, framePacer::clock::time_point finished, bool moving);
    void logEndlessFrame(double startedSeconds);
    void toggleFullScreen();
    void toggleGrab();
    void chooseFramePeriod();
    void chooseFrameBudget(bool endless);
    bool heldKeyActs() const;
    bool chooseBound();
    [[noreturn]] void runEndless();
    void runPassWatchingNormal();
    void waitForInput();
    bool inputArrived(bool motionCounts) const;
    void openWindow();
    // Finishes the pairs of files being written and prints their lines.
    void finishExports();
    [[noreturn]] void runFinite();
    void drainEvents();
    void showParameters(bool changed);
    void actOnKey(const keyPress& key);
    void changeLandscape(keyPress key);
    void reportChange(const keyPress& key, const landscapeChange& change);
    void makeFirstLandscape();
    // The file read beside the view: its failure ends the viewer as a bad
    // file does before the window (the same line, status 2); else its note.
    void finishReadingBeside();
    void announceFirstLandscape();
    // Takes the landscape made beside the view once it is ready, says what
    // its key did, then acts on the keys that waited for it, in order.
    void advanceWork();
    // True when the next pass has work to show: a landscape ready, keys free
    // to act, or other progress than the caption shows.
    bool workToShow() const;
    void showProgress();
    void say(const landscapeChange& change);
    void handleEvent(SDL_Event& event);
    bool held(SDLKey key) const { return keys[key] != 0; }
    void steerPawn(int elapsed, float moveAmount);
    void steerLights(float moveAmount);
    void drawFigures();
    void toggleLevelColours();
    // The endless world's view made, kept or dropped to match the landscape,
    // and told where the pawn is and how fast it goes (in a finite run, its
    // tiles then finished); true when one is drawn.
    bool followEndless();
    void renderEndless();
    endlessView::style endlessStyle() const;
    // The frame log's notes of what the endless world's tile set grew and dropped.
    void noteEndlessTiles();
    vertexVector lastPawnPosition;     // where the pawn was at the last frame's followEndless
    Uint32 lastPawnTick = 0;
    bool planFollowsPawn = false;      // the overhead view was moved over the pawn
    void lookWithMouse();
};

#endif
