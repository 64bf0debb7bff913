#pragma once
// Particle-by-particle comparison of two clusters that switches the matched pairs off
// (analysis/Comparison.cpp).

namespace cluster { class Cluster; }

namespace analysis {

void ComparaApaga(cluster::Cluster& c, cluster::Cluster& other, int& unpairedTotal, double& largestNearest,
                  double tolerance);

}  // namespace analysis
