#pragma once
// The shell builders (analysis/Shells.cpp): each gives every particle its shell number
// from a core chosen its own way, and the stored centre that one of them starts from.

namespace cluster { class Cluster; }

namespace analysis {

void shellsBySphere(cluster::Cluster& c);
void shellsBySphereQuiet(cluster::Cluster& c);
void shellsFromStructuralCentre(cluster::Cluster& c);
void shellsFromLatticeCore(cluster::Cluster& c);
void shellsFromOnCentroid(cluster::Cluster& c);
void radialShells(cluster::Cluster& c);
void shellsFromCentre(cluster::Cluster& c, int i);
void toggleCentre(cluster::Cluster& c, int i);

}  // namespace analysis
