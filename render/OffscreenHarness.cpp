/*
 * Draws scene frames in a toolkit window and reads them back from its back buffer.
 */
#include "render/OffscreenHarness.h"

#include <GL/freeglut.h>

#include "render/Scene.h"
#include "render/SceneDraw.h"
#include "render/WindowToolkit.h"

namespace render {

using view::ViewState;

void setUpViewerGraphicsState(int width, int height)
{
    useDrawingToolkit(windowToolkit());
    applyStartUpGraphicsState();
    applyWindowProjection(width, height);
}

void runInViewerWindow(int size, void (*body)())
{
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(size, size);
    glutCreateWindow("Particles System");
    // The graphics state needs a current context, which glutCreateWindow has just made.
    setUpViewerGraphicsState(size, size);
    glutDisplayFunc(body);
    glutMainLoop();
}

std::vector<unsigned char> drawAndReadFrame(ViewState& v, int width, int height)
{
    drawScene(v);
    glFinish();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glReadBuffer(GL_BACK);
    // An alignment of 1 keeps rows unpadded, as the buffer size assumes; an alignment of 8 would
    // stretch a 3-pixel row from 12 to 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace render
