// The closing stage of loading a cluster: bounding radius, neighbour lists and shells,
// so every Cluster the viewer holds is analysed from its first frame on.

#include <new>

#include "analysis/Geometry.h"
#include "analysis/Load.h"
#include "analysis/Neighbours.h"
#include "analysis/Shells.h"
#include "cluster/Cluster.h"

using cluster::Cluster;
using cluster::kPairwiseLoadFrom;

namespace analysis {

void analyseOnLoad(Cluster& c)
{
    c.boundingRadius = computeBoundingRadius(c);
    if (c.particleCount < kPairwiseLoadFrom) {
        buildNeighbours(c);
        shellsFromStructuralCentre(c);
    } else {
        buildNeighboursPairwise(c);
        radialShells(c);
    }
    // Particles the shell growth did not reach (a cluster in separate pieces): the whole
    // cluster gets radial shells instead, shown with the narrow bond window.
    for (int i = c.particleCount - 1; i >= 0; --i) {
        if (c.capa[i] == 99) {
            radialShells(c);
            c.initialWireMode = 1;
            break;
        }
    }
}

std::unique_ptr<Cluster> loadCluster(const std::string& name)
{
    std::unique_ptr<Cluster> c(new (std::nothrow) Cluster(name, Cluster::ReadOnly{}));
    if (c) analyseOnLoad(*c);
    return c;
}

std::unique_ptr<Cluster> loadCluster(std::istream& in, const std::string& name)
{
    std::unique_ptr<Cluster> c(new (std::nothrow) Cluster(in, name, Cluster::ReadOnly{}));
    if (c) analyseOnLoad(*c);
    return c;
}

std::unique_ptr<Cluster> tryLoadCluster(const std::string& name, std::string& why)
{
    std::unique_ptr<Cluster> c = Cluster::tryRead(name, why, Cluster::ReadOnly{});
    if (c) analyseOnLoad(*c);
    return c;
}

std::unique_ptr<Cluster> tryLoadCluster(std::istream& in, const std::string& displayName,
                                        std::string& why)
{
    std::unique_ptr<Cluster> c = Cluster::tryRead(in, displayName, why, Cluster::ReadOnly{});
    if (c) analyseOnLoad(*c);
    return c;
}

}  // namespace analysis
