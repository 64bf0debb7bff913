#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

double Cluster::PotLj() { return {}; }
double Cluster::GradLj() { return {}; }
