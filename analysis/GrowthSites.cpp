#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

void Cluster::searchGrowthSites() {}
void Cluster::recordSite(double x, double y, double z) {}
