#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

double Cluster::probeEnergy(double x, double y, double z) const { return {}; }
