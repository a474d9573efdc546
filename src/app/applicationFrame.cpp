// application: drawing one frame, the lights and the look.
#include "application.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <functional>

#include "reliefSky.h"

void application::reshape(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, double(width) / height, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
}

void application::renderScene()
{
    if (fractal.relief())
        reliefSky::clear();
    else
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    followEndless();
    renderCamera();
    lightScene();
    renderWorld();
    drawFigures();
    if (screenshots.pending())
        screenshots.save(window.width(), window.height());
    handOverPicture();
}

// A paced picture is finished before its wait, so that the swap after it is
// short and the picture leaves on time. Without a cap (swap control paces,
// or none) nothing waits, and nothing is finished early.
void application::handOverPicture()
{
    const bool paced = pacedPictures && pictureMoves && pacer.period() > framePacer::clock::duration::zero();
    if (paced)
        glFinish();
    pacer.handOver(paced);
    SDL_GL_SwapBuffers();
}

void application::drawFigures()
{
    if (showFigures)
        figures.render(figureLines(), window.width(), window.height());
}

void application::renderCamera()
{
    if (usePlanCam && endless) {
        // Over an endless world the overhead view follows the pawn; back
        // over a bounded landscape, it looks on it as before.
        planCam.eye.set(player.position.x, 250, player.position.z);
        planCam.target.set(player.position.x, 0, player.position.z);
        planFollowsPawn = true;
    } else if (planFollowsPawn) {
        planCam.eye.set(0, 250, 0);
        planCam.target.set(0, 0, 0);
        planFollowsPawn = false;
    }
    if (usePlanCam) {
        planCam.render();
        return;
    }
    player.getHead(playerCam.eye, playerCam.target, playerCam.up);
    playerCam.render();
}

void application::lightScene()
{
    for (light& l : lights)
        l.render();
}

void application::renderWorld()
{
    grid.render();
    glColor3f(0, 1, 0);
    const std::function<void()> land = [this] { endless ? renderEndless() : fractal.render(); };
    if (fractal.relief())
        reliefSky::draw(land);
    else
        land();
    if (usePlanCam)
        marker.render(player.position, player.facing);
}

void application::setLook(bool relief)
{
    if (relief == fractal.relief())
        return;
    for (int n = 0; n < 3; n++) {
        if (relief) {
            plainLights[n] = lights[n].enabled;
            lights[n].enabled = false;
        } else {
            lights[n].enabled = plainLights[n];
        }
    }
    fractal.setRelief(relief);
}

void application::updateLighting()
{
    if (lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    for (light& l : lights)
        l.position += l.motion;
}
