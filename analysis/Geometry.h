#pragma once
// Elementary geometry of one cluster (analysis/Geometry.cpp): positions and distances,
// moving the origin, centring, scaling, translating, the turns (about an axis through the
// origin or about the stored centre), the two fixed orientations and the bounding radius.

#include "common/Positions.h"

class Cluster;

namespace analysis {

// The point p turned about coordinate axis 1 (x), 2 (y) or any other value (z).
Point3 rotatePoint(int axis, double angle, const Point3& p);

Point3 position(const Cluster& c, int i);               // (999,999,999) outside 0..N-1
double distance(const Cluster& c, int i, int j);        // 9.99e21 outside 0..N-1
void moveOriginTo(Cluster& c, double x, double y, double z);
void moveOriginToParticle(Cluster& c, int i);
void centre(Cluster& c);
void scale(Cluster& c, double f);
void translate(Cluster& c, double dx, double dy, double dz);
void rotateAll(Cluster& c, double angle, int axis);
void rotateAboutCentre(Cluster& c, char code, double angle);
void orientParticleUp(Cluster& c, int n);
void standardOrientation(Cluster& c);
double computeBoundingRadius(Cluster& c);
void alignDirection(Cluster& c, int a, int b);

}  // namespace analysis
