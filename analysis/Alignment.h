#pragma once
// Laying one set of positions onto another of the same particles: the centroid, the move
// that puts it at the origin, the proper rotation that brings one set closest to another
// particle by particle (the least-squares fit of Kabsch, found through Horn's
// quaternion), and the root-mean-square distance that fit makes smallest. Turns and
// moves change no distance between particles, so they leave every energy as it was.

#include <vector>

#include "common/Positions.h"

namespace analysis {

// The mean of the positions; the origin for none.
Point3 centroid(const Positions& p);

// Moves every position by the same vector so that the centroid is the origin.
void centreOnOrigin(Positions& p);

// Turns moving about its centroid by the proper rotation (no mirror) that makes the sum
// of squared distances from moving[i] to reference[i] smallest, both taken about their
// own centroids, and leaves its centroid where it was. Nothing changes when the two
// hold different numbers of positions or fewer than two.
void turnOnto(Positions& moving, const Positions& reference);

// The root-mean-square distance between a[i] and b[i]; 0 for empty or unequal sets.
double rootMeanSquareDistance(const Positions& a, const Positions& b);

}  // namespace analysis
