// Core recentring and the growth-site probe search.

#include "analysis/GrowthSites.h"

#include <cmath>
#include <vector>

#include "analysis/Geometry.h"
#include "analysis/Neighbours.h"
#include "analysis/ProbeKernel.h"
#include "analysis/ShellLayering.h"
#include "analysis/SitePattern.h"
#include "cluster/Cluster.h"

using cluster::Cluster;

namespace analysis {

using common::Array;

namespace {

Point3 meanOf(const Positions& points, int count)
{
    Point3 s;
    for (int i = 0; i < count; ++i) {
        s += points[i];
    }
    return s / count;
}

// Mean of the particles closer than `radius` to c (the dense core). With no particle
// that close the centroid itself is the core centre, so the move stays defined.
Point3 coreCentre(const Cluster& cl, const Point3& c, double radius)
{
    Point3 s;
    int count = 0;
    for (int i = 0; i < cl.particleCount; ++i) {
        const Point3& p = cl.positions[i];
        if (std::sqrt(squaredDistance(p, c)) < radius) {
            s += p;
            ++count;
        }
    }
    if (count == 0) return c;
    return s / count;
}

// Shells numbered from the interior: the particles with 11 or more neighbours are the
// core (shell 0), the others are reached level by level along the neighbour lists.
void shellsFromInterior(Cluster& cl)
{
    Array<int> visited = freshVisited(cl.particleCount);
    for (int i = 0; i < cl.particleCount; ++i) {
        const bool core = cl.neighbourCount[i + 1] >= 11;
        cl.capa[i] = core ? 0 : 99;
        visited[i] = core ? 1 : 0;
    }
    growShellsFromCore(cl, visited);
}

// The probe passes p = 0, 1, 2 of the search: S(R0 + 0.3 * p, 6 + 2p, 28 + 8p). The
// radius of each pass is R0 + 0.3 * p, not the repeated addition of the site map's
// radii; the two agree in exact arithmetic and may differ in the last bit.
template <class Visit>
void forEachSearchPoint(double R0, Visit&& visit)
{
    for (int pass = 0; pass < 3; ++pass)
        forEachSitePoint(R0 + 0.3 * pass, 6 + 2 * pass, 28 + 8 * pass, visit);
}

}  // namespace

void recordSite(Cluster& c, double x, double y, double z)
{
    const double e = probeEnergy(c, x, y, z);
    if (e < c.bestSiteEnergy) c.bestSiteEnergy = e;
}

void searchGrowthSites(Cluster& cluster)
{
    const int n = cluster.particleCount;
    if (n < 13) return;

    buildNeighboursInWindow(cluster, cluster.bondMin, cluster.bondMax);

    const Point3 c = meanOf(cluster.positions, n);
    const Point3 k = coreCentre(cluster, c, 0.75 * cluster.bondUnit);
    moveOriginTo(cluster, k.x, k.y, k.z);

    double r0 = 0.0;
    for (int i = 0; i < n; ++i) {
        const Point3& p = cluster.positions[i];
        const double d = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (d > r0) r0 = d;
    }

    shellsFromInterior(cluster);

    cluster.boundingRadius = r0;
    cluster.hasCentre = 1;
    cluster.centrePoint = Point3{0.0, 0.0, 0.0};
    cluster.showSites = 1;
    cluster.bestSiteEnergy = 99999.99;

    growth::probePasses(cluster);
}

namespace growth {

void probePasses(Cluster& cluster)
{
    const probe::OnParticles on = probe::gatherSwitchedOn(cluster);
    double best = cluster.bestSiteEnergy;
    double px[probe::kBlock], py[probe::kBlock], pz[probe::kBlock], e[probe::kBlock];
    int pending = 0;
    // Points are recorded in pattern order, so a tie keeps the first value exactly as
    // one recordSite call per point would.
    auto evaluate = [&]() {
        probe::energiesOf(on, px, py, pz, pending, e);
        for (int j = 0; j < pending; ++j)
            if (e[j] < best) best = e[j];
        pending = 0;
    };
    forEachSearchPoint(cluster.boundingRadius, [&](const Point3& p) {
        px[pending] = p.x;
        py[pending] = p.y;
        pz[pending] = p.z;
        if (++pending == probe::kBlock) evaluate();
    });
    if (pending > 0) evaluate();
    cluster.bestSiteEnergy = best;
}

void probePassesDirect(Cluster& cluster)
{
    forEachSearchPoint(cluster.boundingRadius,
                       [&](const Point3& p) { recordSite(cluster, p.x, p.y, p.z); });
}

}  // namespace growth

}  // namespace analysis
