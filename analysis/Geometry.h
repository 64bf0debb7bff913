#pragma once
// Elementary geometry of one cluster (analysis/Geometry.cpp): positions and distances,
// moving the origin, centring, scaling, translating, the turns (about an axis through the
// origin or about the stored centre), the two fixed orientations and the bounding radius.

#include "common/Positions.h"

namespace cluster { class Cluster; }

namespace analysis {

// The point p turned about coordinate axis 1 (x), 2 (y) or any other value (z).
Point3 rotatePoint(int axis, double angle, const Point3& p);

Point3 position(const cluster::Cluster& c, int i);         // (999,999,999) outside 0..N-1
double distance(const cluster::Cluster& c, int i, int j);  // 9.99e21 outside 0..N-1
void moveOriginTo(cluster::Cluster& c, double x, double y, double z);
void moveOriginToParticle(cluster::Cluster& c, int i);
void centre(cluster::Cluster& c);
void scale(cluster::Cluster& c, double f);
void translate(cluster::Cluster& c, double dx, double dy, double dz);
void rotateAll(cluster::Cluster& c, double angle, int axis);
void rotateAboutCentre(cluster::Cluster& c, char code, double angle);
void orientParticleUp(cluster::Cluster& c, int n);
void standardOrientation(cluster::Cluster& c);
double computeBoundingRadius(cluster::Cluster& c);
void alignDirection(cluster::Cluster& c, int a, int b);

}  // namespace analysis
