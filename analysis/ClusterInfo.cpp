// What clustertool info and the library's analyse say of a cluster (see ClusterInfo.h).
#include "analysis/ClusterInfo.h"

#include "analysis/Neighbours.h"
#include "cluster/Cluster.h"
#include "cluster/Energy.h"

using cluster::Cluster;
using cluster::clusterEnergy;
using cluster::clusterMaxGradientNorm;

namespace analysis {

// The energy and gradient norm in the viewer's pair orders (also above the viewer's size
// limit, where its report shows none) and the analysis.
ClusterInfo describeCluster(Cluster& cluster)
{
    ClusterInfo r;
    Cluster* c = &cluster;
    r.n = c->particleCount;
    r.energy = clusterEnergy(c->positions);
    r.gradientNorm = clusterMaxGradientNorm(c->positions);
    r.type = structureType(*c);
    r.label = structureLabel(*c);
    // The class of every particle, as the neighbour build left it; the viewer counts
    // them only below its energy limit, but the classes exist up to the size from which
    // the load-time analysis stops classifying.
    if (c->particleClass.lowBound() == 1 && c->particleClass.upBound() == r.n && c->particleCount < 10000)
        for (int m = 1; m <= r.n; ++m) {
            const int k = c->particleClass[m];
            if (k >= 0 && k <= 6) ++r.classes[k];
        }
    r.shellMax = c->shellMax;
    r.perShell.assign(static_cast<std::size_t>(r.shellMax < 0 ? 0 : r.shellMax) + 1, 0);
    for (int i = 0; i < r.n; ++i) {
        const int shell = c->capa[i];
        if (shell >= 0 && shell <= r.shellMax) ++r.perShell[static_cast<std::size_t>(shell)];
        else ++r.unshelled;
    }
    return r;
}

}  // namespace analysis
