#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

void Cluster::drawParticles(float scale, int showGradient, int mode, int uniformColour) {}
