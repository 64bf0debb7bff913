#pragma once
// The local-structure class of a particle from its neighbour list (analysis/Environment.cpp).

namespace cluster { class Cluster; }

namespace analysis {

// Sets c.particleClass[m] from the twelve neighbours c.neighbours[m][1..12]: 1
// icosahedral, 2 decahedral axis, 3 fcc, 4 hcp-like, 5 anything else.
void classifyEnvironment(cluster::Cluster& c, int m);

}  // namespace analysis
