#pragma once
// Where one more particle goes on a cluster: the points at distance 1 from three mutually
// close particles, one of them on the surface, and the best of them by the pair energy a
// particle there would have with the whole cluster. The growth move, the starts grown
// from the record of N-1 and the table pass place particles here.

#include <functional>

#include "search/Coordinates.h"

namespace search {

// The two points at distance 1 from the corners a, b and c of a triangle, on the normal
// through its circumcentre (apex[0] on the side of (b - a) x (c - a), apex[1] on the
// other). False when the triangle is degenerate or its circumradius is 1 or more.
bool unitApexes(const double* a, const double* b, const double* c, double apex[2][3]);

// Calls site(p) for both unit apexes of every triangle of three mutually close particles
// (closer than 1.35) of which at least one is on the surface (fewer than 12 close
// neighbours): the places where one more particle would touch three. The points above
// triangles of fully surrounded particles lie inside the cluster and are left out. The
// close particles come from a grid of cells, not from all pairs.
void forEachSurfaceSite(const Positions& x, const std::function<void(const double* p)>& site);

// The lowest-energy place for one more particle: the points at distance 1 from three
// mutually close surface particles, each scored by the pair energy it would have with
// the whole cluster. Clusters of fewer than three particles get a point at distance 1
// from the last one. Returns the site's energy.
double bestGrowthSite(const Positions& x, double site[3]);

}  // namespace search
