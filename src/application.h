// application: owns every scene object, opens the window, builds the scene
// and runs the endless event / update / draw loop.
#ifndef APPLICATION_H
#define APPLICATION_H

#include <SDL.h>

#include "camera.h"
#include "fractal4.h"
#include "light.h"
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

    application();

    void main();                       // never returns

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

    // One pass of the loop: at most one event, the world update, one frame.
    void runPass();
    // Milliseconds between two tick readings, correct across the 2^32 wrap.
    static int elapsedMillis(Uint32 previous, Uint32 current);

private:
    Uint32 previousTick;

    void openWindow();
    void drainEvents();
    void handleEvent(SDL_Event& event);
    bool held(SDLKey key) const { return keys[key] != 0; }
    void steerPawn(int elapsed, float moveAmount);
    void steerLights(float moveAmount);
    void lookWithMouse(int elapsed);
};

#endif
