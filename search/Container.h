#pragma once
// The spherical container of a walk: it keeps every particle of a start and of a moved
// cluster near the others, so no particle evaporates during a walk.

#include "search/Coordinates.h"

namespace search {

// Pulls particles that drifted farther than radius from the centroid back inside it,
// so an evaporated particle cannot end a walk in a broken cluster.
void containParticles(Coordinates& x, double radius);

// Radius of the container for n particles.
double containerRadius(int n);

}  // namespace search
