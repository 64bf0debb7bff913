#pragma once
// The display pass split in its drawing and its buffer swap, so a test or a benchmark
// can read the frame back before it is shown. Needs a current graphics context.

#include "view/ViewState.h"

namespace render {

// Everything displayScene draws, without the buffer swap.
void drawScene(view::ViewState& v);

// The axes at the current origin, 0.25 * scale long, with stepped arrowheads.
void drawReferenceFrame(float scale);

}  // namespace render
