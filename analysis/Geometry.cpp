#include "cluster/Cluster.h"

// Placeholder bodies, replaced as this file is written.

Point3 Cluster::position(int i) const { return {}; }
double Cluster::distance(int i, int j) const { return {}; }
void Cluster::moveOriginTo(double x, double y, double z) {}
void Cluster::moveOriginToParticle(int i) {}
void Cluster::centre() {}
void Cluster::scale(double f) {}
void Cluster::translate(double dx, double dy, double dz) {}
void Cluster::rotateAll(double angle, int axis) {}
void Cluster::rotateAboutCentre(char code, double angle) {}
void Cluster::orientParticleUp(int n) {}
void Cluster::standardOrientation() {}
double Cluster::computeBoundingRadius() { return {}; }
Point3 rotatePoint(int, double, const Point3& p) { return p; }
