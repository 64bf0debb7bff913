#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

void Cluster::sampleShellEnergyRange(float rLow, float rHigh, int nR, int nLayers, int nRing) {}
void Cluster::drawShellEnergySpheres(float scale, float rLow, float rHigh, int nR, int nLayers, int nRing) {}
void Cluster::drawEnergyGrid(float scale, float half, int nx, int ny, int nz) {}
void Cluster::drawProbeMap(float scale) {}
