#pragma once
// Probe energy: the Lennard-Jones energy of a test particle at a point, summed over the
// switched-on particles of a cluster in index order.
//
// probeEnergy is the direct form. The batch form below gathers the switched-on
// positions once and evaluates a block of points together; each point still adds its
// pair terms one after the other in index order, so both forms give the same sums, bit
// for bit. Sweeps over many points (the growth-site search, the probe maps) use it.

#include <cmath>
#include <vector>

#include "common/PairTerm.h"
#include "common/Positions.h"

namespace cluster { class Cluster; }

namespace analysis {

// Probe energy at (x, y, z): the direct sum (analysis/ProbeEnergy.cpp).
double probeEnergy(const cluster::Cluster& c, double x, double y, double z);

namespace probe {

// Pair term of the probe energy from the squared distance. A point on top of a particle
// (or so close that the terms overflow) has no finite energy: the term is +infinity
// instead of the undefined value inf - inf, so such a point always counts as the
// highest energy and never as a binding site.
inline double pairTerm(double r2)
{
    const double t = common::ljPairEnergy(r2);
    return t == t ? t : HUGE_VAL;
}

// The switched-on particles of a cluster, in index order, one array per coordinate.
struct OnParticles {
    std::vector<double> x, y, z;
    int count() const { return static_cast<int>(x.size()); }
};

OnParticles gatherSwitchedOn(const cluster::Cluster& cluster);
// Every particle of x, in index order.
OnParticles gatherAll(const Positions& x);

// Points evaluated together by energiesOf.
constexpr int kBlock = 8;

// out[j] = probe energy at (px[j], py[j], pz[j]) for j < n, n <= kBlock.
void energiesOf(const OnParticles& on, const double* px, const double* py, const double* pz,
                int n, double* out);

// Probe energy at one point from the gathered particles; equals probeEnergy.
double energyAt(const OnParticles& on, double x, double y, double z);

}  // namespace probe

}  // namespace analysis
