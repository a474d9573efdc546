// reliefSky: sky, sun and fog around one draw of the landscape.
#include "reliefSky.h"

#include <GL/gl.h>

#include "reliefLook.h"

const unsigned reliefSky::sunLight = GL_LIGHT3;
const float reliefSky::sunDirection[4] = {-0.45f, 0.8f, -0.4f, 0.0f};
const float reliefSky::fogStart = 120.0f;
const float reliefSky::fogEnd = 450.0f;

void reliefSky::clear()
{
    GLfloat previous[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glClearColor(reliefLook::sky[0], reliefLook::sky[1], reliefLook::sky[2], reliefLook::sky[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

void reliefSky::draw(const std::function<void()>& land)
{
    static const GLfloat white[4] = {0.75f, 0.75f, 0.72f, 1};
    // With the model's own 0.2, level ground facing the sun gets its colour back whole.
    static const GLfloat ambient[4] = {0.2f, 0.21f, 0.24f, 1};   // a little of the sky's blue
    glPushAttrib(GL_LIGHTING_BIT | GL_FOG_BIT | GL_ENABLE_BIT);
        glEnable(sunLight);
        glLightfv(sunLight, GL_DIFFUSE, white);
        glLightfv(sunLight, GL_AMBIENT, ambient);
        glLightfv(sunLight, GL_POSITION, sunDirection);   // taken through the view transform
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogfv(GL_FOG_COLOR, reliefLook::sky);
        glFogf(GL_FOG_START, fogStart);
        glFogf(GL_FOG_END, fogEnd);
        land();
    glPopAttrib();
}
