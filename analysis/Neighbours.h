#pragma once
// Neighbour lists, local-structure classes, the cluster type and its label, and the
// hand-over of shells and lists between clusters (analysis/Neighbours.cpp).

#include <string>

#include "common/Array.h"

class Cluster;

namespace analysis {

// Shells and neighbour lists taken from another cluster (key 7 of edit mode 0).
struct ShellData {
    common::Array<int> capa;
    common::Array<int> neighbourCount;
    common::Array<common::Array<int>> neighbours;
    int finalShell = 0;
};

void buildNeighbours(Cluster& c);
void buildNeighboursPairwise(Cluster& c);
void buildNeighboursInWindow(Cluster& c, double low, double high);
void countClasses(Cluster& c);
int structureType(Cluster& c);
std::string structureLabel(Cluster& c);
void adoptShellData(Cluster& c, ShellData d);
ShellData shellData(const Cluster& c);     // copies for another cluster's adoptShellData

}  // namespace analysis
