#pragma once
// The container of a walk: before each quench it keeps every particle of a start and of a
// moved cluster near the others, so no particle evaporates during a walk. A walker owns
// its container, a part of its assembly (Assemblies.h); the walk only calls contain().

#include "search/Coordinates.h"

namespace search {

// Pulls particles that drifted farther than radius from the centroid back inside it,
// so an evaporated particle cannot end a walk in a broken cluster.
void containParticles(Positions& x, double radius);

// Radius of the container for n particles.
double containerRadius(int n);

class Container {
public:
    virtual ~Container() = default;
    // Brings the particles of x that left the container back inside it.
    virtual void contain(Positions& x) const = 0;
};

// The sphere of containerRadius(n) around the centroid (containParticles).
class SphericalContainer : public Container {
public:
    explicit SphericalContainer(int n) : radius_(containerRadius(n)) {}
    void contain(Positions& x) const override { containParticles(x, radius_); }

private:
    double radius_;
};

}  // namespace search
