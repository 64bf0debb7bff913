#pragma once
// The walkers of the unbiased search as a population that shares its minima. Each
// walker begins at a random cluster of its own; one that has stalled (Patience.h)
// either restarts from the best minimum any walker has found, so the population's
// effort gathers in its most promising funnel, or from a new random cluster, so a
// population that has settled in the wrong funnel (the icosahedral one of LJ38, the
// icosahedral ones of LJ75-77) still leaves it. Nothing here reads a lattice or a
// table: every minimum the population holds was reached from random clusters.

#include <atomic>

#include "search/Starts.h"

namespace search {

class BestStore;

class PopulationStarts : public StartProvider {
public:
    // The first `randomFirst` starts are random clusters (one for each walker); after
    // them, one draw sends a start to the population's best with probability
    // bestShare, else (or while there is no best yet) to a random cluster.
    PopulationStarts(int n, const BestStore& best, int randomFirst, double bestShare)
        : n_(n), best_(best), randomFirst_(randomFirst), bestShare_(bestShare)
    {
    }
    bool next(SearchRandom& random, Positions& x) override;
    const char* name() const override { return "start:random"; }
    // Says which of the two a start was: "start:population" (the best) or "start:random".
    bool nextNamed(SearchRandom& random, Positions& x, const char** origin) override;

private:
    const int n_;
    const BestStore& best_;
    const int randomFirst_;
    const double bestShare_;
    std::atomic<long> given_{0};
};

}  // namespace search
