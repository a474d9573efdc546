// reliefSky: what the relief look puts around the landscape: a sky-coloured
// background, a white directional sun with ambient light, and linear fog to
// the sky colour over the landscape's far distance.
#ifndef RELIEFSKY_H
#define RELIEFSKY_H

#include <functional>

class reliefSky {
public:
    static const unsigned sunLight;                 // GL_LIGHT3: the coloured lights use 0 to 2
    static const float sunDirection[4];             // towards the sun, world space (w = 0)
    static const float fogStart, fogEnd;            // world units from the eye

    // Clears colour and depth, the colour to the sky; the clear colour is put back.
    static void clear();
    // Draws land under the sun and in the fog; needs the view transform on the
    // modelview matrix. Every state it changes is put back.
    static void draw(const std::function<void()>& land);
};

#endif
