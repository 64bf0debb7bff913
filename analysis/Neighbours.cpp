#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

void Cluster::buildNeighbours() {}
void Cluster::classifyEnvironment(int m) {}
void Cluster::buildNeighboursPairwise() {}
void Cluster::buildNeighboursInWindow(double low, double high) {}
void Cluster::countClasses() {}
int Cluster::structureType() { return {}; }
std::string Cluster::structureLabel() { return {}; }
void Cluster::adoptShellData(ShellData d) {}
ShellData Cluster::shellData() const { return {}; }
