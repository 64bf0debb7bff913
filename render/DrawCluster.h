#pragma once
// Drawing one cluster (render/DrawParticles.cpp, DrawBonds.cpp, DrawMaps.cpp). Needs a
// current graphics context.

class Cluster;

// shaded 1: the solid shapes (modes 1 and 2) are lit; the display pass sets up the light.
// radius > 0: every particle's shape of that size (see particleShapeSize), whatever the zoom.
void drawParticles(Cluster& c, float scale, int showGradient, int mode, int uniformColour,
                   int shaded = 0, double radius = 0.0);
void drawBonds(Cluster& c, float scale, float dMin, float dMax);
void drawLatticeBox(Cluster& c, float scale);
void drawShellEnergySpheres(Cluster& c, float scale, float rLow, float rHigh, int nR,
                            int nLayers, int nRing);
void drawEnergyGrid(Cluster& c, float scale, float half, int nx, int ny, int nz);
void drawProbeMap(Cluster& c, float scale);
