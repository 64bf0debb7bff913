#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

Cluster::Cluster(const std::string& name) : fileName(name) {}
void Cluster::writeFile(const std::string& name, double cx, double cy, double cz, double radius, const char* centreName, int mode, int pointNumber, int neighbourNumber, const int* indexList, int indexCount) {}
void Cluster::writeFileWithParticle(const std::string& name, double x, double y, double z) {}
