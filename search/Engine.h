#pragma once
// Basin hopping for one cluster size: W walkers on W threads, each perturbing its
// cluster, relaxing it to the local minimum with L-BFGS and accepting the new minimum by
// the Metropolis rule on the relaxed energy. The walkers share the starts, the step
// count and the best cluster found; a new best is handed to the caller's record
// function from the walker's thread. The parts of the walk (moves, acceptance, starts,
// step adaptation, patience, the best and its storage) are in search/; which walk
// runs is an assembly of them (search/Assemblies.h).

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "search/Assemblies.h"
#include "search/BestStore.h"
#include "search/Coordinates.h"
#include "search/MinimaKeeper.h"
#include "search/Quench.h"

namespace search {

struct SearchSettings {
    int walkers = 1;
    std::uint64_t seed = 1;
    double temperature = 0.8;      // kT of the Metropolis rule, in pair-well depths
    double step = 0.4;             // starting largest displacement of one coordinate
    bool plain = false;            // plain basin hopping (random starts and moves only)
                                   // instead of the full search
    bool unbiased = false;         // the unbiased search (random starts, surface and
                                   // lattice-search moves, a population) instead
};

struct SearchLimits {
    double seconds = 0.0;          // wall-time budget, 0 = none
    long steps = 0;                // basin-hopping steps (all walkers), 0 = none
    bool hasTarget = false;
    double target = 0.0;           // stop once the best is within 1e-6 of this or lower
};

// Makes the assembly of a search's walk, given the best its walkers share (restarts and
// a population read it): a walk of one's own is an assembly, not a change of the walk.
using AssemblyMaker = std::function<WalkAssembly(const BestStore& best)>;

class SizeSearch {
public:
    // The walk settings ask for. starts: clusters of n particles the full search tries
    // first, in order (unrelaxed is fine); plain basin hopping and the unbiased search
    // start from random clusters only.
    SizeSearch(int n, const SearchSettings& settings, const SearchLimits& limits,
               std::vector<Positions> starts, StoreFunction store);
    // The walk assemble makes; of settings only the walkers and the seed count.
    SizeSearch(const AssemblyMaker& assemble, int n, const SearchSettings& settings, const SearchLimits& limits,
               StoreFunction store);

    // Runs the walkers until a limit is reached or stop() is called; returns when all
    // have ended.
    void run();
    void stop() { stopped_ = true; }

    // Set before run(): every minimum a walker relaxes is offered to keeper (none:
    // nullptr), and found hears of each new best (BestStore::setFound).
    void keepMinima(MinimaKeeper* keeper) { keeper_ = keeper; }
    void onNewBest(FoundFunction found) { best_.setFound(std::move(found)); }

    // Live figures for the progress line (any thread).
    long steps() const;
    long quenches() const { return quenches_.load(); }
    double bestEnergy() const { return best_.energy(); }
    Positions bestCluster() const { return best_.cluster(); }
    bool reachedTarget() const;
    // Seconds since run() began (0 before it began), or the run's length once it ended.
    double elapsedSeconds() const;

private:
    void walk(int walker);
    bool finished() const;

    const int n_;
    const SearchSettings settings_;
    const SearchLimits limits_;
    BestStore best_;
    WalkAssembly assembly_;   // after best_: the full search's restarts read it
    MinimaKeeper* keeper_ = nullptr;

    std::atomic<bool> stopped_{false};
    std::atomic<long> steps_{0};
    std::atomic<long> quenches_{0};
    std::atomic<double> startTime_{0.0};
    std::atomic<double> endTime_{0.0};
};

// Seconds on a steady clock.
double steadySeconds();

// The walkers' quench of one cluster: L-BFGS on the lane-parallel sweep until the largest
// gradient component is at most tolerance; returns the energy. For callers outside a
// walk (the table pass) that must relax exactly as the search does.
double quenchCluster(Positions& x, double tolerance = LaneQuench::kTolerance);

}  // namespace search
