#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

int Cluster::inShellRange(int i) const { return {}; }
int Cluster::passesClip(const Point3& p) const { return {}; }
