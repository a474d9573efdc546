// viewerCamera: the camera the viewer's next frame takes, read back from GL
// as the frame sets it, for the benchmarks that measure a view without
// drawing it.
#ifndef BENCH_VIEWERCAMERA_H
#define BENCH_VIEWERCAMERA_H

#include <GL/gl.h>

#include "application.h"
#include "lodCamera.h"

inline lodCamera viewerCamera(application& viewer)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    viewer.renderCamera();
    lodCamera c;
    glGetDoublev(GL_MODELVIEW_MATRIX, c.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, c.projection);
    glGetIntegerv(GL_VIEWPORT, c.viewport);
    glPopMatrix();
    return c;
}

#endif
