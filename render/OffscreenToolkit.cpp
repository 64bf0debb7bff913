// The window toolkit's drawing calls for programs that draw with no window (the
// off-screen pictures): the drawing code calls the toolkit's shape, character and
// buffer-swap functions, and a program that links this file instead of the toolkit gets
// these. The shapes are the toolkit's own (render/Tessellation.h), and so are the
// characters of the particle labels (render/LabelGlyphs.h); other characters draw nothing.

#include <GL/freeglut.h>

#include "render/LabelGlyphs.h"
#include "render/Tessellation.h"

void glutSolidSphere(double radius, GLint slices, GLint stacks) { tessellation::solidSphere(radius, slices, stacks); }
void glutWireSphere(double radius, GLint slices, GLint stacks) { tessellation::wireSphere(radius, slices, stacks); }
void glutSolidCube(double size) { tessellation::solidCube(size); }
void glutWireCube(double size) { tessellation::wireCube(size); }

// The frame is read back from the one off-screen buffer: a swap only has to finish it.
void glutSwapBuffers() { glFinish(); }

// The fonts are told apart by address only.
void* glutBitmap9By15 = nullptr;
void* glutBitmap8By13 = nullptr;
void* glutBitmapTimesRoman10 = nullptr;
void* glutBitmapTimesRoman24 = nullptr;
void* glutBitmapHelvetica10 = nullptr;
void* glutBitmapHelvetica12 = nullptr;
void* glutBitmapHelvetica18 = nullptr;

void glutBitmapCharacter(void* font, int character)
{
    void* const fonts[kLabelFontCount] = {GLUT_BITMAP_9_BY_15,       GLUT_BITMAP_8_BY_13,     GLUT_BITMAP_TIMES_ROMAN_10,
                                          GLUT_BITMAP_TIMES_ROMAN_24, GLUT_BITMAP_HELVETICA_10, GLUT_BITMAP_HELVETICA_12,
                                          GLUT_BITMAP_HELVETICA_18};
    for (int f = 0; f < kLabelFontCount; ++f)
        if (font == fonts[f]) {
            if (const LabelGlyph* glyph = labelGlyph(f, character)) drawLabelGlyph(*glyph);
            return;
        }
}
