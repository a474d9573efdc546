// application: owns every scene object, opens the window, builds the scene
// and runs the endless event / update / draw loop.
#ifndef APPLICATION_H
#define APPLICATION_H

#include <SDL.h>

#include <string>

#include "camera.h"
#include "fractal4.h"
#include "light.h"
#include "options.h"
#include "pawn.h"
#include "shape.h"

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
    void renderCamera();
    void lightScene();
    void renderWorld();

    // One pass of the loop: every queued event, the world update, one frame.
    void runPass();
    // Handles every event queued by now, in arrival order, and adds the mouse
    // motion that motionFilter summed to the pawn's.
    void takeEvents();
    // The SDL event filter, run as events arrive: sums mouse motion instead of
    // letting it into the queue. Returns 0 for motion (not queued), 1 otherwise.
    static int SDLCALL motionFilter(const SDL_Event* event);
    // Milliseconds between two tick readings, correct across the 2^32 wrap.
    static int elapsedMillis(Uint32 previous, Uint32 current);

    // The window caption: program name, generation parameters and any seed.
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
    // Writes landscape-NNNN.png and .obj of the landscape shown (E).
    void exportLandscape();
    const std::string& screenshotError() const { return captureError; }

private:
    Uint32 previousTick;
    options settings;
    bool captureWanted;
    std::string capturePath;
    std::string captureError;
    int numberedWanted;                // F12 presses not saved yet: several may come in one pass
    heightmap terrainFile;             // --heightmap, read before the window opens
    bool plainLights[3] = {};          // the coloured lights as they were before the relief look

    void loadTerrainFile();
    void openWindow();
    void captureFrame();
    [[noreturn]] void runFinite();
    void drainEvents();
    void showParameters(bool changed);
    void handleEvent(SDL_Event& event);
    bool held(SDLKey key) const { return keys[key] != 0; }
    void steerPawn(int elapsed, float moveAmount);
    void steerLights(float moveAmount);
    void lookWithMouse();
};

#endif
