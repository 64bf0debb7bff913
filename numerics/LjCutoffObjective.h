#pragma once
// The Lennard-Jones pair energy cut off smoothly at a distance: V(r) - V(rc) - (r^2 - rc^2)
// dV/d(r^2) at rc for r < rc, zero beyond, so energy and gradient are continuous. Pairs
// come from a list of all pairs within rc + skin, built with cubic cells and rebuilt once
// a particle has moved by more than skin / 2 since the last build. For the first, long
// stretch of a relaxation of a large cluster, where the far pairs change the forces very
// little.

#include <vector>

namespace numerics {

class LjCutoffObjective {
public:
    LjCutoffObjective(double cutoff, double skin) : cutoff_(cutoff), skin_(skin) {}
    // Energy of the n coordinates (x1 y1 z1 x2 ...), gradient into g[0..n-1].
    double evaluate(int n, const double* x, double* g);
    long listBuilds() const { return builds_; }

private:
    void build(int count, const double* x);
    double cutoff_, skin_;
    std::vector<double> built_;      // positions at the last build
    std::vector<int> start_, pairs_; // pairs_[start_[i] .. start_[i+1]) = partners j > i
    long builds_ = 0;
};

}  // namespace numerics
