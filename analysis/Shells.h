#pragma once
// The shell builders (analysis/Shells.cpp): each gives every particle its shell number
// from a core chosen its own way, and the stored centre that one of them starts from.

class Cluster;

namespace analysis {

void shellsBySphere(Cluster& c);
void shellsBySphereQuiet(Cluster& c);
void shellsFromStructuralCentre(Cluster& c);
void shellsFromLatticeCore(Cluster& c);
void shellsFromOnCentroid(Cluster& c);
void radialShells(Cluster& c);
void shellsFromCentre(Cluster& c, int i);
void toggleCentre(Cluster& c, int i);

}  // namespace analysis
