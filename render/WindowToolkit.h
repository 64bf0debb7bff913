#pragma once
// The drawing's toolkit calls in a window: the window toolkit's own shapes, bitmap
// characters and buffer swap (freeglut). Install it with useDrawingToolkit once the
// window's context is current.

#include "render/DrawingToolkit.h"

namespace render {

const DrawingToolkit& windowToolkit();

}  // namespace render
