#pragma once
// Matching a set of points onto the sites of a lattice cluster (MatchGeoPoliedro).
//
// Each point is paired with a free lattice site: the first free site in index order that
// lies closer than 0.075, otherwise the nearest free site (the lowest index on ties).
// Two ways of finding that site give the same pairs, distances and console text:
//  - Direct: the scan over all sites in index order, stopping at the first site closer
//    than 0.075; M times N distances per pass in the worst case.
//  - Grid: the sites sorted into cubic cells; only the cells that can hold the answer
//    are searched, with the same distance values and the same tie rule.

#include "common/Positions.h"

namespace cluster { class Cluster; }

namespace analysis {

// Matches the M points onto the sites of this lattice cluster, with the site search
// chosen by its size.
void MatchGeoPoliedro(cluster::Cluster& c, Point3* points, int M, int* matchedIndex, int& success);

namespace matching {

enum class SiteSearch { Direct, Grid };

// MatchGeoPoliedro with the chosen site search (it picks the grid for all but
// small lattices).
void matchGeoPoliedro(cluster::Cluster& lattice, Point3* points, int M, int* matchedIndex,
                      int& success, SiteSearch search);

}  // namespace matching

}  // namespace analysis
