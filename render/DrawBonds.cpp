#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

void Cluster::drawBonds(float scale, float dMin, float dMax) {}
void Cluster::drawLatticeBox(float scale) {}
