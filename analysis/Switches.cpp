#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

void Cluster::setOn(int i, int v) {}
void Cluster::setAllOn() {}
void Cluster::readOffList(const std::string& name) {}
int Cluster::writeSwitchLists(int count) { return {}; }
