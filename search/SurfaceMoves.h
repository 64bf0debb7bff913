#pragma once
// Two moves of the unbiased search that rearrange the outside of a cluster, where the
// walk between the funnels of the hard sizes happens.

#include "search/Moves.h"

namespace search {

// A few (one to three) of the least-bound particles, drawn from the fifth of the
// cluster with the highest energies, moved to vacant surface sites drawn from the
// better half of the sites of the rest (SurfaceSites.h). Surface-biased moves: the
// least-bound particles are the ones on the wrong facet, and a random surface site
// lets them try another facet in one step, where a random kick of the whole cluster
// mostly undoes itself in the quench.
class SurfaceMove : public Move {
public:
    const char* name() const override { return "move:surface"; }
    void apply(Positions& trial, SearchRandom& random, double stepSize) override;
};

// A cap of the cluster (the particles beyond a plane across a random axis through the
// centroid, a tenth to a half of them) turned about that axis by a random angle of 36
// to 180 degrees. Rotation moves: the fcc, decahedral and icosahedral arrangements of
// one size differ by the twist of whole layers against each other, which many single-
// particle moves have to build one by one across a high barrier. If the turned cap
// lands on the rest, it is lifted along the axis until no two particles are closer
// than the sites' overlap distance.
class CapRotation : public Move {
public:
    const char* name() const override { return "move:rotation"; }
    void apply(Positions& trial, SearchRandom& random, double stepSize) override;
};

}  // namespace search
