#pragma once
// The site sample pattern S(r, m, q) shared by the growth-site search and the overlay's
// site map: six axis points, m latitude rings, three great circles, in that order.

#include "common/Positions.h"

namespace analysis {

// Calls visit(point) for every point of S(r, m, q) in the pattern's order.
template <class Visit>
void forEachSitePoint(double r, int m, int q, Visit&& visit);

}  // namespace analysis

#include "analysis/SitePattern.inl"
