#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

void Cluster::ComparaApaga(Cluster& other, int& unpairedTotal, double& largestNearest, double tolerance) {}
