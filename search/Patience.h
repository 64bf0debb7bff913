#pragma once
// When a walker gives up its walk and takes a new start: after more than `steps` steps
// in which its current minimum was not clearly below the best of its own walk. A walk
// that stalls has settled in its funnel; a new start (Starts.h) may find another one.

#include "search/BestStore.h"

namespace search {

class Patience {
public:
    static constexpr long kNever = 1L << 60;   // one walk without end

    explicit Patience(long steps = kNever) : steps_(steps) {}

    long steps() const { return steps_; }

    // A walk begins at this relaxed start.
    void begin(double energy)
    {
        ownBest_ = energy;
        since_ = 0;
    }

    // After each step, with the walker's current energy: true once the walk has stalled.
    bool stalled(double energy)
    {
        if (energy < ownBest_ - BestStore::kSameEnergy) {
            ownBest_ = energy;
            since_ = 0;
            return false;
        }
        return ++since_ > steps_;
    }

private:
    long steps_;
    double ownBest_ = 1e300;
    long since_ = 0;
};

}  // namespace search
