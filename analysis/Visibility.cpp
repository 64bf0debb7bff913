// Which particles a frame shows: the shell range and the half-space filter.

#include "cluster/Cluster.h"

// Shell number 99 marks a particle without a shell; it is always visible.
int Cluster::inShellRange(int i) const
{
    const int c = capa[i];
    if (c == 99) return 1;
    return (shellMin <= c && c <= shellMax) ? 1 : 0;
}

// The half-space filter of one axis: setting 1 drops the negative side, setting 2 the
// non-negative side, any other setting drops nothing.
static bool failsAxis(int setting, double coordinate)
{
    if (setting == 1) return coordinate < 0.0;
    if (setting == 2) return coordinate >= 0.0;
    return false;
}

int Cluster::passesClip(const Point3& p) const
{
    if (failsAxis(clipX, p.x) || failsAxis(clipY, p.y) || failsAxis(clipZ, p.z)) return 0;
    return 1;
}
