// Elementary geometry of one cluster: positions and distances, translation, centring,
// scaling, rotations about an axis (through the origin or a pivot), the two fixed
// orientations and the cached bounding radius. Nothing here prints.

#include "analysis/Geometry.h"

#include <cmath>

#include "analysis/PairDistance.h"
#include "cluster/Cluster.h"

using cluster::Cluster;

namespace analysis {

namespace {

constexpr double kHalfTurn = 3.141592653589793;
const Point3 kUpReference{0.0, 1.081, 0.0};           // where the "up" particle should sit
const Point3 kSideReference{0.9066, 0.4533, 0.0};     // the neighbour turned into z = 0

// Index in [first..last] of the particle nearest to q; the lowest index wins a tie.
int nearestAmong(const Cluster& c, int first, int last, const Point3& q)
{
    int best = first;
    double bestD2 = squaredDistance(c.positions[first], q);
    for (int i = first + 1; i <= last; ++i) {
        const double d2 = squaredDistance(c.positions[i], q);
        if (d2 < bestD2) {
            bestD2 = d2;
            best = i;
        }
    }
    return best;
}

// Plain mean of all N positions, switch states ignored.
Point3 meanOfAll(const Cluster& c)
{
    Point3 s;
    for (const Point3& p : c.positions) {
        s += p;
    }
    const double n = c.particleCount;
    return s / n;
}

// Turns the cluster about y so that particle k lies in the half plane z = 0, x >= 0.
void turnIntoXYPlane(Cluster& c, int k)
{
    const Point3 p = c.positions[k];
    rotateAll(c, -std::atan2(p.z, p.x), 2);
}

// Particle k lies in z = 0; turns it about z onto the positive y axis.
void turnOntoYAxis(Cluster& c, int k)
{
    const Point3 p = c.positions[k];
    rotateAll(c, -std::atan2(p.x, p.y), 3);
}

}  // namespace

Point3 rotatePoint(int axis, double angle, const Point3& p)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    if (axis == 1) return {p.x, c * p.y + s * p.z, c * p.z - s * p.y};
    if (axis == 2) return {c * p.x - s * p.z, p.y, s * p.x + c * p.z};
    return {c * p.x + s * p.y, c * p.y - s * p.x, p.z};
}

Point3 position(const Cluster& c, int i)
{
    if (i < 0 || i >= c.particleCount) return {999.0, 999.0, 999.0};
    return c.positions[i];
}

double distance(const Cluster& c, int i, int j)
{
    if (i < 0 || i >= c.particleCount || j < 0 || j >= c.particleCount) return 9.99e21;
    return pairDistance(c.positions[i], c.positions[j]);
}

void moveOriginTo(Cluster& c, double x, double y, double z)
{
    for (Point3& p : c.positions) {
        p.x -= x;
        p.y -= y;
        p.z -= z;
    }
}

void moveOriginToParticle(Cluster& c, int i)
{
    // An index outside the cluster has no position to move to; the cluster stays put
    // rather than being shifted by the (999, 999, 999) sentinel or a stray read.
    if (i < 0 || i >= c.particleCount) return;
    const Point3 p = c.positions[i];
    moveOriginTo(c, p.x, p.y, p.z);
}

void centre(Cluster& c)
{
    if (c.particleCount <= 0) return;
    // Particle 0 always counts, whatever its switch state; the sum is divided by the
    // number of all particles, so with everything on this is the plain centroid.
    Point3 s = c.positions[0];
    for (int i = 1; i < c.particleCount; ++i) {
        if (c.onFlag[i] != 1) continue;
        s += c.positions[i];
    }
    const double n = c.particleCount;
    moveOriginTo(c, s.x / n, s.y / n, s.z / n);
}

void scale(Cluster& c, double f)
{
    centre(c);
    for (int i = 0; i < c.particleCount; ++i) {
        if (c.onFlag[i] != 1) continue;
        c.positions[i].x *= f;
        c.positions[i].y *= f;
        c.positions[i].z *= f;
    }
}

void translate(Cluster& c, double dx, double dy, double dz)
{
    for (Point3& p : c.positions) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
    }
}

void rotateAll(Cluster& c, double angle, int axis)
{
    for (Point3& p : c.positions) p = rotatePoint(axis, angle, p);
}

void rotateAboutCentre(Cluster& c, char code, double angle)
{
    int axis = 0;
    double used = angle;
    switch (code) {
    case '1': axis = 1; break;
    case '2': axis = 1; used = -angle; break;
    case '3': axis = 2; break;
    case '4': axis = 2; used = -angle; break;
    case '5': axis = 3; break;
    case '6': axis = 3; used = -angle; break;
    default: return;   // no other code is ever asked for: nothing turns
    }
    if (c.particleCount <= 0) return;
    const Point3 pivot = c.hasCentre == 1 ? c.centrePoint : meanOfAll(c);
    for (Point3& p : c.positions) {
        p = pivot + rotatePoint(axis, used, p - pivot);
    }
}

void orientParticleUp(Cluster& c, int n)
{
    // The reference neighbour is sought among particles 1..12, so a smaller cluster is
    // left as it is.
    if (n < 1 || n > 12 || c.particleCount < 13) return;
    const Point3 p = c.positions[n];
    if (std::fabs(p.x) < 0.0001 && std::fabs(p.z) < 0.0001) {
        // On the y axis already: half a turn about z (a particle on the positive axis
        // therefore goes to the negative one).
        rotateAll(c, -kHalfTurn, 3);
    } else {
        turnIntoXYPlane(c, n);
        turnOntoYAxis(c, n);
    }
    turnIntoXYPlane(c, nearestAmong(c, 1, 12, kSideReference));
}

void standardOrientation(Cluster& c)
{
    // Both reference particles are sought among particles 0..12; a smaller cluster is
    // left as it is.
    if (c.particleCount < 13) return;
    centre(c);
    const int d = nearestAmong(c, 0, 12, kUpReference);
    turnIntoXYPlane(c, d);
    turnOntoYAxis(c, d);
    turnIntoXYPlane(c, nearestAmong(c, 0, 12, kSideReference));
}

double computeBoundingRadius(Cluster& c)
{
    if (c.boundingRadius > 0.0) return c.boundingRadius;
    double radius = 0.0;
    if (c.particleCount > 0) {
        const Point3 m = meanOfAll(c);
        for (const Point3& p : c.positions) {
            const double r = std::sqrt(squaredDistance(p, m));
            if (r > radius) radius = r;
        }
    }
    c.boundingRadius = radius;
    return c.boundingRadius;
}

// Turns the cluster about its coordinate origin so that the direction from particle b to
// particle a points along +y. Each step recomputes the direction from the positions the
// previous step left: about y into the y-z plane, about x onto +y, then about y once more
// for what rounding left over. The turn about x is made whenever the direction has a y or
// a z part; made only for a y part, a direction in the x-z plane would end along x or z.
void alignDirection(Cluster& c, int a, int b)
{
    auto direction = [&] { return position(c, a) - position(c, b); };
    Point3 d = direction();
    if (d.x != 0.0) rotateAll(c, std::atan2(d.x, d.z), 2);
    d = direction();
    if (d.y != 0.0 || d.z != 0.0) rotateAll(c, std::atan2(d.z, d.y), 1);
    d = direction();
    if (d.z != 0.0) rotateAll(c, std::atan2(-d.z, d.x), 2);
}

}  // namespace analysis
