// The endless view's tests' window: a red clear colour (what no tile
// covers), a world, a reach kept short, and a frame's count of pixels left red.
#ifndef TESTS_ENDLESSVIEWFIXTURE_H
#define TESTS_ENDLESSVIEWFIXTURE_H

#include <GL/glu.h>

#include <cstddef>
#include <vector>

#include "endlessView.h"
#include "glContext.h"

class endlessViewTest : public perspectiveGlTest {
protected:
    void SetUp() override
    {
        perspectiveGlTest::SetUp();
        glClearColor(1, 0, 0, 0);
    }
    void TearDown() override
    {
        glClearColor(0, 0, 0, 0);
        perspectiveGlTest::TearDown();
    }

    static endlessWorld world()
    {
        endlessWorld w;
        w.seed = 20240917;
        return w;
    }
    // Tiles out to 300 units only, to keep the tests short; levels as the
    // tile set's unless fullRadius says otherwise.
    static tileReach nearTiles(float fullRadius = tileReach().fullRadius)
    {
        tileReach r;
        r.fullRadius = fullRadius;
        r.growRadius = 300;
        return r;
    }
    static void lookFrom(double ex, double ey, double ez, double tx, double tz, double upZ)
    {
        glLoadIdentity();
        gluLookAt(ex, ey, ez, tx, 0, tz, 0, upZ ? 0 : 1, upZ);
    }
    static constexpr int size = 400;
    // Pixels left in the clear colour by one frame.
    static int background(endlessView& view, const endlessView::style& s)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view.draw(s);
        std::vector<unsigned char> rgb(size * size * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int count = 0;
        for (std::size_t p = 0; p < rgb.size(); p += 3)
            count += rgb[p] == 255 && rgb[p + 1] == 0 && rgb[p + 2] == 0;
        return count;
    }
};

#endif
