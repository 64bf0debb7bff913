#pragma once
// The characters of the particle labels ("   %d": blanks and digits) in the window
// toolkit's seven bitmap fonts, pixel for pixel as the toolkit draws them, for drawing
// labels with no toolkit around (the off-screen pictures). A test under Xvfb checks every
// one against the toolkit's own drawing. Needs a current graphics context to draw.

#include "render/DrawingToolkit.h"

namespace render {

// The fonts are numbered as LabelFont (render/DrawingToolkit.h): 9 by 15, 8 by 13, Times
// Roman 10 and 24, Helvetica 10, 12 and 18.

struct LabelGlyph {
    char character;
    int width, height;    // of the bitmap, 0 x 0 for the blank
    int xorig, yorig;     // where the raster position lies in it, from its lower left
    int advance;          // how far the raster position moves on
    unsigned char bits[64];
};

// The glyph of a blank or a digit in that font; nothing for other characters.
const LabelGlyph* labelGlyph(int font, int character);

// Draws it at the current raster position and moves the position on. scale > 1 draws
// each bit of the glyph as a square of scale x scale pixels (labels of a large figure).
void drawLabelGlyph(const LabelGlyph& glyph, int scale = 1);

}  // namespace render
