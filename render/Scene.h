#pragma once
// The display pass and its pure helpers. displayScene needs a current graphics context.

#include "view/ViewState.h"

namespace render {

struct FlatPoint {
    float u = 0, v = 0;
    int poleFlag = 0;
};

// The flat-map projection of a point on a shell of radius R around the y axis.
FlatPoint flatProject(float x, float y, float z, float R);

// Row of the shell colour table for a shell number (rows 0..30; other numbers: see .cpp).
const float* shellColour(int shell);

// The colours of a figure coloured by local-structure class (--colour class), rows 0..6
// as the classes: 0 and 6 (no twelve neighbours) grey and dark grey, 1 IC yellow, 2 IR
// magenta, 3 FU green, 4 FR red, 5 CB blue. Any other number takes class 0's row.
const float* classColour(int particleClass);

// The colour a frame gives particle i (0-based): by shell as the window draws it (the
// shell-1 colour for all when uniformColour is 1, one blue for a cluster of
// kLargeDrawingFrom particles or more), by its class, or the one colour of colours.
void particleColour(const cluster::Cluster& c, int i, int uniformColour, const view::ParticleColours& colours, float out[3]);

// The size of the shape the frame draws for a particle in display mode 0..2, in eye units:
// the radius of its sphere, or for the cubes of a large cluster half the cube's edge; 0
// for none (a switched-off particle in mode 2). radius > 0 (ViewState::particleRadius
// times the scene scale) gives every switched-on particle that radius and a switched-off
// one 0.4 of it, whatever the zoom.
double particleShapeSize(int mode, bool on, bool large, double radius = 0.0);

void displayScene(view::ViewState& v);

// The graphics state the viewer sets once at start-up: depth test, counter-clockwise
// front faces, back-face culling, clear colour white.
void applyStartUpGraphicsState();

// The projection of a window of this size: the whole window as viewport (a height of 0
// taken as 1), a 45-degree perspective from 1 to 425, then an identity model-view matrix.
void applyWindowProjection(int width, int height);
// The same through the projection of a view state (orthographic for a figure that asks).
void applyWindowProjection(int width, int height, const view::ViewState& v);

}  // namespace render
