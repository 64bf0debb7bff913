// Which particles a frame shows: the shell range and the half-space filter.

#include "analysis/Visibility.h"

#include "cluster/Cluster.h"

using cluster::Cluster;

namespace analysis {

// Shell number 99 marks a particle without a shell; it is always visible.
int inShellRange(const Cluster& cluster, int i)
{
    const int c = cluster.capa[i];
    if (c == 99) return 1;
    return (cluster.shellMin <= c && c <= cluster.shellMax) ? 1 : 0;
}

// The half-space filter of one axis: setting 1 drops the negative side, setting 2 the
// non-negative side, any other setting drops nothing.
static bool failsAxis(int setting, double coordinate)
{
    if (setting == 1) return coordinate < 0.0;
    if (setting == 2) return coordinate >= 0.0;
    return false;
}

int passesClip(const Cluster& c, const Point3& p)
{
    if (failsAxis(c.clipX, p.x) || failsAxis(c.clipY, p.y) || failsAxis(c.clipZ, p.z)) return 0;
    return 1;
}

}  // namespace analysis
