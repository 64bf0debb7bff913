#pragma once
// The dynamic lattice search move. On the hard sizes a random kick seldom moves the one
// or two particles that stand between a minimum and a better one: a vacancy in one facet
// and an adatom on another are a step apart for a chemist and thousands of steps apart
// for random displacements. This move builds the lattice of vacant surface sites around
// the current minimum (SurfaceSites.h), then, as long as it lowers the energy, moves the
// particle with the highest energy to the vacant site where it would be bound best; the
// walk then quenches the result. It is the move with which the dynamic lattice searches
// reached the multi-funnel LJ sizes (38, 75-77, 98, 102-104) from random starts. Draws
// nothing: from one minimum it always proposes the same neighbour, so the walk mixes it
// with random moves.

#include "search/Moves.h"

namespace search {

class LatticeSearchMove : public Move {
public:
    const char* name() const override { return "move:lattice-search"; }
    // At most maxMoves particles are moved per step (0: as many as the size).
    explicit LatticeSearchMove(int maxMoves = 0) : maxMoves_(maxMoves) {}
    void apply(Positions& trial, SearchRandom& random, double stepSize) override;

private:
    int maxMoves_;
};

}  // namespace search
