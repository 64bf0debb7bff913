// Probe energy of a test particle, direct form and the gathered batch form.

#include "analysis/ProbeKernel.h"

#include "cluster/Cluster.h"

using cluster::Cluster;

namespace analysis {

// Sum over the switched-on particles (onFlag 1) in index order; 0 for a cluster with
// none on. A point on a particle gives +infinity (see probe::pairTerm).
double probeEnergy(const Cluster& c, double x, double y, double z)
{
    const Point3 p{x, y, z};
    double e = 0.0;
    for (int i = 0; i < c.particleCount; ++i) {
        if (c.onFlag[i] == 1) e += probe::pairTerm(squaredDistance(p, c.positions[i]));
    }
    return e;
}

// On x86-64 the block is also compiled for AVX2 (four lanes instead of two), chosen at
// run time where the processor has it. AVX2 alone brings no fused multiply-add, and the
// file is compiled without contraction, so every lane rounds exactly as the direct form.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define PROBE_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef PROBE_WIDE_VECTORS
#define PROBE_WIDE_VECTORS
#endif

namespace probe {

OnParticles gatherSwitchedOn(const Cluster& cluster)
{
    OnParticles on;
    for (int i = 0; i < cluster.particleCount; ++i) {
        if (cluster.onFlag[i] != 1) continue;
        on.x.push_back(cluster.positions[i].x);
        on.y.push_back(cluster.positions[i].y);
        on.z.push_back(cluster.positions[i].z);
    }
    return on;
}

OnParticles gatherAll(const Positions& x)
{
    OnParticles on;
    on.x.reserve(x.size());
    on.y.reserve(x.size());
    on.z.reserve(x.size());
    for (const Point3& p : x) {
        on.x.push_back(p.x);
        on.y.push_back(p.y);
        on.z.push_back(p.z);
    }
    return on;
}

// The block runs over the particles once and keeps one running sum per point; every
// sum receives its terms in particle order, exactly like the direct form, while the
// kBlock independent sums let the terms of different points be computed side by side.
PROBE_WIDE_VECTORS
void energiesOf(const OnParticles& on, const double* px, const double* py, const double* pz,
                int n, double* out)
{
    double bx[kBlock], by[kBlock], bz[kBlock], acc[kBlock];
    for (int j = 0; j < kBlock; ++j) {
        const int s = j < n ? j : 0;   // unused lanes repeat the first point
        bx[j] = px[s];
        by[j] = py[s];
        bz[j] = pz[s];
        acc[j] = 0.0;
    }
    const double* xs = on.x.data();
    const double* ys = on.y.data();
    const double* zs = on.z.data();
    const int count = on.count();
    for (int i = 0; i < count; ++i) {
        const double qx = xs[i], qy = ys[i], qz = zs[i];
        for (int j = 0; j < kBlock; ++j) {
            const double dx = bx[j] - qx;
            const double dy = by[j] - qy;
            const double dz = bz[j] - qz;
            acc[j] += pairTerm(dx * dx + dy * dy + dz * dz);
        }
    }
    for (int j = 0; j < n; ++j) out[j] = acc[j];
}

double energyAt(const OnParticles& on, double x, double y, double z)
{
    const Point3 p{x, y, z};
    double e = 0.0;
    for (int i = 0; i < on.count(); ++i)
        e += pairTerm(squaredDistance(p, Point3{on.x[i], on.y[i], on.z[i]}));
    return e;
}

}  // namespace probe

}  // namespace analysis
