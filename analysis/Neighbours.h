#pragma once
// Neighbour lists, local-structure classes, the cluster type and its label, and the
// hand-over of shells and lists between clusters (analysis/Neighbours.cpp).

#include <string>

#include "common/Array.h"

namespace cluster { class Cluster; }

namespace analysis {

// Shells and neighbour lists taken from another cluster (key 7 of edit mode 0).
struct ShellData {
    common::Array<int> capa;
    common::Array<int> neighbourCount;
    common::Array<common::Array<int>> neighbours;
    int finalShell = 0;
};

void buildNeighbours(cluster::Cluster& c);
void buildNeighboursPairwise(cluster::Cluster& c);
void buildNeighboursInWindow(cluster::Cluster& c, double low, double high);
void countClasses(cluster::Cluster& c);
int structureType(cluster::Cluster& c);
std::string structureLabel(cluster::Cluster& c);
void adoptShellData(cluster::Cluster& c, ShellData d);
ShellData shellData(const cluster::Cluster& c);  // copies for another cluster's adoptShellData

}  // namespace analysis
