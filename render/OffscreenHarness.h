#pragma once
// Support for programs that draw frames of the scene without the viewer around them (the
// frame-comparison test and the drawing benchmark): the graphics state the viewer sets up
// at start-up and on a reshape, and reading a frame back.
// Needs a window of the toolkit with a current context.

#include <vector>

#include "view/ViewState.h"

namespace render {

// The window toolkit's shapes for the drawing; depth test, counter-clockwise front faces,
// back-face culling, white clear colour, the whole-window viewport and the 45-degree
// perspective of the viewer.
void setUpViewerGraphicsState(int width, int height);

// Opens a size x size window of the toolkit like the viewer's (double buffer, RGBA, depth,
// titled "Particles System"), sets up the viewer's graphics state and runs body as the
// window's display callback; body ends the program. The toolkit must be initialised.
void runInViewerWindow(int size, void (*body)());

// The scene drawn into the back buffer and read back as RGBA bytes (after glFinish).
std::vector<unsigned char> drawAndReadFrame(view::ViewState& v, int width, int height);

}  // namespace render
