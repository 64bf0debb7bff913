#pragma once
// Drawing one cluster (render/DrawParticles.cpp, DrawBonds.cpp, DrawMaps.cpp). Needs a
// current graphics context.

#include "view/ViewState.h"

namespace cluster { class Cluster; }

namespace render {

// shaded 1: the solid shapes (modes 1 and 2) are lit; the display pass sets up the light.
// radius > 0: every particle's shape of that size (see particleShapeSize), whatever the zoom.
// colours: by shell unless a figure asks otherwise (see particleColour).
void drawParticles(cluster::Cluster& c, float scale, int showGradient, int mode, int uniformColour,
                   int shaded = 0, double radius = 0.0, const view::ParticleColours& colours = view::ParticleColours{});
// A dark line of width pixels along the outline each solid sphere of modes 1 and 2 shows
// (the exact silhouette, through the perspective or the parallel projection), drawn just
// in front of the sphere's rim so that the sphere itself never hides it and nearer
// spheres do. The sizes are drawParticles'; nothing for wire spheres and cubes.
void drawOutlines(const cluster::Cluster& c, float scale, int mode, double radius, bool orthographic, float width);
void drawBonds(cluster::Cluster& c, float scale, float dMin, float dMax);
void drawLatticeBox(cluster::Cluster& c, float scale);
void drawShellEnergySpheres(cluster::Cluster& c, float scale, float rLow, float rHigh, int nR,
                            int nLayers, int nRing);
void drawEnergyGrid(cluster::Cluster& c, float scale, float half, int nx, int ny, int nz);
void drawProbeMap(cluster::Cluster& c, float scale);

}  // namespace render
