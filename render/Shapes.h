#pragma once
// The solid and wire shapes of the scene, each built once as a display list and drawn
// as copies (the particle spheres as their triangles that can reach a pixel), plus the
// eye-position arithmetic of a translation. Needs a graphics context.
//
// shapeCaching() = false draws every shape with its own toolkit call and reads the
// model-view matrix back per particle: the plain form, kept for the benchmark and for
// the frame comparison that shows both forms give the same picture.

namespace render {

bool& shapeCaching();

void solidSphere(double radius, int slices, int stacks);
struct EyeMatrix;
struct ScreenView;
// The same solid sphere under the current model-view, whose matrix eye holds. The cached
// form hands the rasterizer only the sphere's triangles that can yield a fragment on the
// screen (see render/SphereTriangles.h); the picture is the same.
void solidSphere(double radius, int slices, int stacks, const EyeMatrix& eye, const ScreenView& screen);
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

// The projection, viewport and rasterizer state of a frame, read once per frame, from
// which the cached form works out where a sphere's triangles land on the screen.
struct ScreenView {
    double projection[16];
    double viewport[4];
    bool cullsBack;      // back faces culled, counter-clockwise ones in front
    bool centresOnly;    // filled polygons, one sample per pixel at its centre, no vertex
                         // arrays on: a triangle that holds no pixel centre draws nothing
    void load();
};

}  // namespace render
