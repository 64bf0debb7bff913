// The window toolkit's drawing calls for programs that draw with no window (the
// off-screen pictures): the drawing code calls the toolkit's shape, character and
// buffer-swap functions, and a program that links this file instead of the toolkit gets
// these. The shapes are the toolkit's own (render/Tessellation.h); the bitmap fonts are
// not available here, so labels draw nothing.

#include <GL/freeglut.h>

#include "render/Tessellation.h"

void glutSolidSphere(double radius, GLint slices, GLint stacks) { tessellation::solidSphere(radius, slices, stacks); }
void glutWireSphere(double radius, GLint slices, GLint stacks) { tessellation::wireSphere(radius, slices, stacks); }
void glutSolidCube(double size) { tessellation::solidCube(size); }
void glutWireCube(double size) { tessellation::wireCube(size); }

// The frame is read back from the one off-screen buffer: a swap only has to finish it.
void glutSwapBuffers() { glFinish(); }

void glutBitmapCharacter(void*, int) {}

// The fonts are told apart by address only.
void* glutBitmap9By15 = nullptr;
void* glutBitmap8By13 = nullptr;
void* glutBitmapTimesRoman10 = nullptr;
void* glutBitmapTimesRoman24 = nullptr;
void* glutBitmapHelvetica10 = nullptr;
void* glutBitmapHelvetica12 = nullptr;
void* glutBitmapHelvetica18 = nullptr;
