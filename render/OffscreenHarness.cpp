#include "render/OffscreenHarness.h"

#include <GL/freeglut.h>

#include "render/SceneDraw.h"

void setUpViewerGraphicsState(int width, int height)
{
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / height, 1.0, 425.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::vector<unsigned char> drawAndReadFrame(ViewState& v, int width, int height)
{
    drawScene(v);
    glFinish();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
