#pragma once
// Particle-by-particle comparison of two clusters that switches the matched pairs off
// (analysis/Comparison.cpp).

class Cluster;

namespace analysis {

void ComparaApaga(Cluster& c, Cluster& other, int& unpairedTotal, double& largestNearest,
                  double tolerance);

}  // namespace analysis
