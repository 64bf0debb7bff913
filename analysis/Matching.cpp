#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

void Cluster::MatchGeoPoliedro(Point3* points, int M, int* matchedIndex, int& success) {}
