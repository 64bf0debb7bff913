#pragma once
// The solid and wire shapes of the scene, each built once as a display list and drawn
// as copies, plus the eye-position arithmetic of a translation. Needs a graphics context.
//
// shapeCaching() = false draws every shape with its own toolkit call and reads the
// model-view matrix back per particle: the plain form, kept for the benchmark and for
// the frame comparison that shows both forms give the same picture.

bool& shapeCaching();

void solidSphere(double radius, int slices, int stacks);
void wireSphere(double radius, int slices, int stacks);
void solidCube(double size);

// The model-view matrix as the graphics library keeps it (single precision), followed
// through translations with the library's own arithmetic, so the eye position of a
// particle comes out without reading the matrix back for every particle.
struct EyeMatrix {
    float m[16];
    void load();                                   // the current model-view matrix
    void translate(float x, float y, float z);     // the effect of glTranslatef
};
