#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

void Cluster::analyseOnLoad() {}
