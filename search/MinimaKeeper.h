#pragma once
// The lowest distinct minima of one size that the walkers of a search relax to: the
// runners-up beside the best, for a look at the low end of the energy landscape. Any
// walker offers every minimum it relaxes (safe from any thread); at most `count` are
// kept, so the memory stays bounded however long the search runs.
//
// Two minima are the same when their energies are within kSameEnergy and their
// fingerprints agree; the fingerprint is the sorted list of the particles' neighbour
// counts (neighbours closer than kNeighbourDistance), which neither a rotation, a
// translation nor a renumbering of the particles changes.

#include <atomic>
#include <mutex>
#include <vector>

#include "search/Coordinates.h"

namespace search {

struct KeptMinimum {
    double energy = 0.0;
    Positions x;
    std::vector<int> fingerprint;
};

class MinimaKeeper {
public:
    static constexpr double kSameEnergy = 1e-6;
    // Between the first shell of neighbours (at 1) and the second (at about 1.41).
    static constexpr double kNeighbourDistance = 1.2;

    explicit MinimaKeeper(int count);

    int count() const { return count_; }

    // Keeps x when it is among the count lowest distinct minima so far. A minimum the
    // keeper already holds is kept once (at the lower of the two energies).
    void offer(const Positions& x, double energy);

    // The minima kept, lowest energy first.
    std::vector<KeptMinimum> minima() const;

private:
    const int count_;
    mutable std::mutex mutex_;
    std::vector<KeptMinimum> kept_;   // lowest first
    // The energy a minimum must be below to be kept: the highest kept once there are
    // count of them, so most offers are turned away without taking the lock.
    std::atomic<double> threshold_{1e300};
};

// The sorted neighbour counts of x (see above).
std::vector<int> neighbourFingerprint(const Positions& x);

}  // namespace search
