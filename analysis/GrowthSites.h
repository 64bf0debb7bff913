#pragma once
// The probe passes of the growth-site search: every point of the site map pattern around
// a cluster whose bounding radius and switch states are set, keeping the lowest probe
// energy in bestSiteEnergy (strictly lower values only).

namespace cluster { class Cluster; }

namespace analysis {

// The growth-site search (analysis/GrowthSites.cpp), and the record of one site's probe
// energy in bestSiteEnergy.
void searchGrowthSites(cluster::Cluster& c);
void recordSite(cluster::Cluster& c, double x, double y, double z);

namespace growth {

// Gathers the switched-on particles once and evaluates the points in blocks; used by
// searchGrowthSites.
void probePasses(cluster::Cluster& cluster);

// One recordSite call per point. Same result as probePasses, bit for bit; kept
// as the reference the fast form is checked and measured against.
void probePassesDirect(cluster::Cluster& cluster);

}  // namespace growth

}  // namespace analysis
