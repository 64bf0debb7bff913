/*
 * Fills the drawing's toolkit table with functions that need no window, so the same scene code can
 * draw off screen.
 */
#include "render/OffscreenToolkit.h"

#include <GL/gl.h>

#include "render/LabelGlyphs.h"
#include "render/Tessellation.h"

namespace render {

namespace {

void bitmapCharacter(LabelFont font, int character)
{
    if (const LabelGlyph* glyph = labelGlyph(font, character)) drawLabelGlyph(*glyph, offscreenLabelScale());
}

void swapBuffers() { glFinish(); }

}  // namespace

int& offscreenLabelScale()
{
    // The reference lets a caller assign a new scale, which the next character drawn picks up.
    static int scale = 1;
    return scale;
}

const DrawingToolkit& offscreenToolkit()
{
    static const DrawingToolkit toolkit{tessellation::solidSphere, tessellation::wireSphere, tessellation::solidCube,
                                        bitmapCharacter, swapBuffers};
    return toolkit;
}

}  // namespace render
