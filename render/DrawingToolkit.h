#pragma once
// What the drawing takes from a window toolkit: its solid and wire shapes, its bitmap
// characters and the buffer swap. The drawing calls them through this table, so one
// drawing code serves the viewer's window (the toolkit's own functions,
// render/WindowToolkit.h) and the pictures drawn with no window (the own tessellation
// and glyphs, render/OffscreenToolkit.h). A program installs its table once, before its
// first frame.

// The bitmap fonts of the particle labels, in the order of the toolkit's font names.

namespace render {

enum LabelFont : int {
    kFont9By15,
    kFont8By13,
    kFontTimesRoman10,
    kFontTimesRoman24,
    kFontHelvetica10,
    kFontHelvetica12,
    kFontHelvetica18,
    kLabelFontCount
};

struct DrawingToolkit {
    void (*solidSphere)(double radius, int slices, int stacks);
    void (*wireSphere)(double radius, int slices, int stacks);
    void (*solidCube)(double size);
    // One character at the current raster position, which then moves on.
    void (*bitmapCharacter)(LabelFont font, int character);
    // Ends the frame: shows it in a window, finishes it in a buffer read back later.
    void (*swapBuffers)();
};

// The installed table. Drawing with none installed ends the process with a diagnostic.
const DrawingToolkit& drawingToolkit();
void useDrawingToolkit(const DrawingToolkit& toolkit);

}  // namespace render
