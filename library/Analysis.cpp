// The analysis of a cluster (include/clusterlab/Analysis.h): the cluster loaded as the
// viewer loads a file, then the figures of clustertool info (analysis/ClusterInfo.h), the
// growth sites and the comparison of analysis/.
#include "clusterlab/Analysis.h"

#include <memory>

#include "analysis/ClusterInfo.h"
#include "analysis/Comparison.h"
#include "analysis/GrowthSites.h"
#include "cluster/Cluster.h"
#include "formats/Formats.h"
#include "library/Internal.h"
#include "search/GrowthSites.h"

using analysis::ClusterInfo;
using analysis::ComparaApaga;
using analysis::describeCluster;
using analysis::searchGrowthSites;

namespace clusterlab {

namespace {

// Goes through the cluster-file text and its parser, so the result is a separate object: the flags
// and fields the analyses below write into it never reach the caller's cluster. An unnamed cluster
// is given the name "cluster".
std::unique_ptr<cluster::Cluster> loaded(const clusterlab::Cluster& c)
{
    detail::requireParticles(c);
    return formats::clusterFromText(c.clusterFileText(), c.name.empty() ? std::string("cluster") : c.name);
}

}  // namespace

Analysis analyse(const clusterlab::Cluster& c)
{
    std::unique_ptr<cluster::Cluster> cl = loaded(c);
    const ClusterInfo info = describeCluster(*cl);
    Analysis a;
    a.n = info.n;
    a.energy = info.energy;
    a.gradientNorm = info.gradientNorm;
    a.type = info.type;
    a.label = info.label;
    for (int k = 0; k < 7; ++k) a.classes[static_cast<std::size_t>(k)] = info.classes[k];
    a.shellMax = info.shellMax;
    a.perShell = info.perShell;
    a.unshelled = info.unshelled;
    // particleClass carries its own bounds and counts from 1. Unless they are exactly 1..n, every
    // particle gets -1 rather than an entry read out of range.
    const bool classified = cl->particleClass.lowBound() == 1 && cl->particleClass.upBound() == a.n;
    for (int i = 0; i < a.n; ++i) {
        a.particleClass.push_back(classified ? cl->particleClass[i + 1] : -1);
        // capa counts from 0, so particle i is capa[i] here but particleClass[i + 1] above.
        a.particleShell.push_back(cl->capa[i]);
    }
    return a;
}

// The search works in our unit, so only the site is divided back into the cluster's unit; the
// energy stays as it is. With k = 2, a coordinate of 3.0 comes back as 1.5.
GrowthSite bestGrowthSite(const clusterlab::Cluster& c)
{
    detail::requireParticles(c);
    const Positions x = detail::ourPoints(c);
    double site[3] = {0.0, 0.0, 0.0};
    GrowthSite g;
    g.energy = ::search::bestGrowthSite(x, site);
    const double k = ourUnitPerLength(c.units);
    g.site = Point{site[0] / k, site[1] / k, site[2] / k};
    return g;
}

double growthSiteProbeEnergy(const clusterlab::Cluster& c)
{
    std::unique_ptr<cluster::Cluster> cl = loaded(c);
    // The result is left in the cluster's bestSiteEnergy, so this must run before the field is
    // read.
    searchGrowthSites(*cl);
    return cl->bestSiteEnergy;
}

Comparison compare(const clusterlab::Cluster& a, const clusterlab::Cluster& b, double tolerance)
{
    std::unique_ptr<cluster::Cluster> ca = loaded(a), cb = loaded(b);
    Comparison r;
    // Fills both figures of r and also switches particles on and off in the two loaded clusters;
    // the counts below rest on those flags.
    ComparaApaga(*ca, *cb, r.unpaired, r.largestNearest, tolerance);
    // Afterwards exactly the unpaired particles of both are on.
    for (int i = 0; i < ca->particleCount; ++i) r.unpairedA += ca->onFlag[i] == 1 ? 1 : 0;
    for (int i = 0; i < cb->particleCount; ++i) r.unpairedB += cb->onFlag[i] == 1 ? 1 : 0;
    return r;
}

}  // namespace clusterlab
