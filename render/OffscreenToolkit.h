#pragma once
// The drawing's toolkit calls with no window and no toolkit (the off-screen pictures):
// the toolkit's shapes from the own tessellation (render/Tessellation.h), the characters
// of the particle labels from the own glyphs (render/LabelGlyphs.h; other characters draw
// nothing), and a buffer swap that only finishes the frame, which is read back from the
// one off-screen buffer. Install it with useDrawingToolkit once the context is current.

#include "render/DrawingToolkit.h"

namespace render {

const DrawingToolkit& offscreenToolkit();

// The size of the label characters it draws: each bit of a glyph as a square of this many
// pixels a side (1, the window's characters, by default; clustertool render
// --label-scale and --antialias set it for a figure).
int& offscreenLabelScale();

}  // namespace render
