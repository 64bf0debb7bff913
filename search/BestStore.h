#pragma once
// The best cluster of one search, shared by its walkers, and the store callback that
// keeps a new best (the command's: polish, then offer it to the record service).
// A walker offers every minimum it moves to; only one that beats the best so far by
// more than kSameEnergy reaches the callback, one at a time, from the walker's thread.
// The walk knows nothing of files: another storage (a population, a list of distinct
// minima) is another callback.

#include <functional>
#include <mutex>
#include <utility>

#include "search/Coordinates.h"

namespace search {

// Keeps a new best (x relaxed, energy its quench energy); returns the energy the best now
// holds (the polished one) and may update x to the polished cluster.
using StoreFunction = std::function<double(Positions& x, double energy)>;

// What found a minimum: the walker, the search's step count then, and the start or move
// that led to it ("start:lattice", "move:growth", ...: the parts' name()).
struct Finding {
    int walker = 0;
    long step = 0;
    const char* origin = "";
};

// Told of each new best once it is kept (x and energy as the store function left
// them), one at a time, from the walker's thread: the search's log.
using FoundFunction = std::function<void(const Positions& x, double energy, const Finding& how)>;

class BestStore {
public:
    // Energies closer than this are the same minimum.
    static constexpr double kSameEnergy = 1e-7;

    explicit BestStore(StoreFunction store) : store_(std::move(store)) {}

    // Hands x to the store function when it is a new best, and keeps what it returns;
    // then tells the found function, with how, when what it kept is the new best.
    void offer(const Positions& x, double energy, const Finding& how = Finding());
    // Set before the walkers run.
    void setFound(FoundFunction found) { found_ = std::move(found); }

    double energy() const;          // 1e300 before the first offer
    Positions cluster() const;      // empty before the first offer
    // The best cluster into x; false (x untouched) before the first offer.
    bool copyCluster(Positions& x) const;

private:
    StoreFunction store_;
    FoundFunction found_;
    mutable std::mutex bestMutex_;
    double best_ = 1e300;
    Positions bestX_;
    std::mutex recordMutex_;
};

}  // namespace search
