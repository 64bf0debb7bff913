#pragma once
// The moves of the search's walk: how a walker gets from its current minimum to the
// cluster it relaxes next. A walker owns its moves (they may keep scratch space); the
// walk hands each move the walker's random sequence and the current step size, so a
// move that draws nothing leaves the sequence as it was.
//
// A new move (a surface move, a rotation, a dynamic lattice search, ...) is one more
// class with apply(); MoveMix puts it beside the others with the share of steps it gets.

#include <memory>

#include "search/Coordinates.h"

namespace search {

class Move {
public:
    virtual ~Move() = default;
    // Changes trial (a copy of the walker's current cluster) into the next cluster to
    // relax. stepSize is the adapted largest displacement of one coordinate.
    virtual void apply(Positions& trial, SearchRandom& random, double stepSize) = 0;
    // What the search's log calls the move that led to a minimum ("move:random", ...):
    // the move itself, or for a mixture the one its last apply() used.
    virtual const char* name() const { return "move"; }
};

// The classic basin-hopping move: every coordinate displaced uniformly within
// [-stepSize, stepSize). It explores the funnel the walker is in; 3N draws, in
// coordinate order.
class RandomDisplacement : public Move {
public:
    void apply(Positions& trial, SearchRandom& random, double stepSize) override;
    const char* name() const override { return "move:random"; }
};

// The particle with the highest energy taken away and put back at the best growth site
// of the rest. Surface rearrangements are where plain basin hopping spends most of its
// steps on the hard sizes (the fcc truncated octahedron of 38, the decahedra of 75-77
// and 102-104): one growth move repairs a surface defect that random kicks find only
// by chance. Draws nothing.
class GrowthMove : public Move {
public:
    void apply(Positions& trial, SearchRandom& random, double stepSize) override;
    const char* name() const override { return "move:growth"; }
};

// One uniform draw picks the first move with probability share, else the second: how
// several kinds of move share the steps of one walk.
class MoveMix : public Move {
public:
    MoveMix(double share, std::unique_ptr<Move> first, std::unique_ptr<Move> second);
    void apply(Positions& trial, SearchRandom& random, double stepSize) override;
    const char* name() const override { return last_ ? last_->name() : "move"; }

private:
    double share_;
    std::unique_ptr<Move> first_, second_;
    Move* last_ = nullptr;   // the move the last apply() used
};

// Index of the particle with the highest energy with all the others (the first of
// equals): the one a growth move takes away.
int weakestParticle(const Positions& x);

}  // namespace search
