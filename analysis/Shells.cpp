#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

void Cluster::shellsBySphere() {}
void Cluster::shellsBySphereQuiet() {}
void Cluster::shellsFromStructuralCentre() {}
void Cluster::shellsFromLatticeCore() {}
void Cluster::shellsFromOnCentroid() {}
void Cluster::radialShells() {}
