/*
 * Wraps freeglut's shape, bitmap text and buffer swap calls in small functions and hands them out
 * together as one shared table.
 */
#include "render/WindowToolkit.h"

#include <GL/freeglut.h>

namespace render {

namespace {

void solidSphere(double radius, int slices, int stacks) { glutSolidSphere(radius, slices, stacks); }
void wireSphere(double radius, int slices, int stacks) { glutWireSphere(radius, slices, stacks); }
void solidCube(double size) { glutSolidCube(size); }

void bitmapCharacter(LabelFont font, int character)
{
    // The toolkit's font names are addresses, known only at run time.
    void* const fonts[kLabelFontCount] = {GLUT_BITMAP_9_BY_15,       GLUT_BITMAP_8_BY_13,     GLUT_BITMAP_TIMES_ROMAN_10,
                                          GLUT_BITMAP_TIMES_ROMAN_24, GLUT_BITMAP_HELVETICA_10, GLUT_BITMAP_HELVETICA_12,
                                          GLUT_BITMAP_HELVETICA_18};
    // The font indexes the array above, so its order must follow LabelFont's values; one out of
    // range draws nothing.
    if (font >= 0 && font < kLabelFontCount) glutBitmapCharacter(fonts[font], character);
}

void swapBuffers() { glutSwapBuffers(); }

}  // namespace

const DrawingToolkit& windowToolkit()
{
    // Order matters: solidSphere and wireSphere share a signature, so swapping them would still
    // compile.
    static const DrawingToolkit toolkit{solidSphere, wireSphere, solidCube, bitmapCharacter, swapBuffers};
    return toolkit;
}

}  // namespace render
