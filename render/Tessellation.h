#pragma once
// The solid and wire spheres and cubes of the scene, generated here, vertex for vertex
// and normal for normal in the order the window toolkit generates them, and handed to the
// graphics library with the same calls (vertex and normal arrays, the same primitives,
// in the same order), so the rasterizer gets the very same primitives. Needs a current
// graphics context but no window toolkit: the off-screen pictures draw with these.

#include <vector>

namespace render {

namespace tessellation {

// The vertices, normals and primitives of one shape, x y z per vertex and normal.
// Solid spheres are `strips` triangle strips of `perStrip` indices each; wire spheres
// are line strips (one per slice) followed by line loops (one per stack); a solid cube
// is one list of triangles; a wire cube six line loops of four consecutive vertices.
struct Mesh {
    std::vector<float> vertices, normals;
    std::vector<unsigned short> indices, loopIndices;
    int strips = 0, perStrip = 0;   // indices: strips x perStrip
    int loops = 0, perLoop = 0;     // loopIndices: loops x perLoop
};

Mesh sphereMesh(double radius, int slices, int stacks, bool wire);
Mesh cubeMesh(double size, bool wire);

void solidSphere(double radius, int slices, int stacks);
void wireSphere(double radius, int slices, int stacks);
void solidCube(double size);
void wireCube(double size);

}  // namespace tessellation

}  // namespace render
