// The shared best of a search and its storage callback (see BestStore.h).
#include "search/BestStore.h"

namespace search {

void BestStore::offer(const Positions& x, double energy, const Finding& how)
{
    {
        std::lock_guard<std::mutex> lock(bestMutex_);
        if (!(energy < best_ - kSameEnergy)) return;
    }
    // One record at a time; a walker that finds the same or a worse cluster meanwhile
    // gives it up above on its next offer.
    std::lock_guard<std::mutex> recording(recordMutex_);
    {
        std::lock_guard<std::mutex> lock(bestMutex_);
        if (!(energy < best_ - kSameEnergy)) return;
    }
    Positions polished = x;
    const double kept = store_ ? store_(polished, energy) : energy;
    {
        std::lock_guard<std::mutex> lock(bestMutex_);
        if (!(kept < best_)) return;
        best_ = kept;
        bestX_ = polished;
    }
    // Still under the record lock: the found function hears of the bests in order.
    if (found_) found_(polished, kept, how);
}

double BestStore::energy() const
{
    std::lock_guard<std::mutex> lock(bestMutex_);
    return best_;
}

Positions BestStore::cluster() const
{
    std::lock_guard<std::mutex> lock(bestMutex_);
    return bestX_;
}

bool BestStore::copyCluster(Positions& x) const
{
    std::lock_guard<std::mutex> lock(bestMutex_);
    if (bestX_.empty()) return false;
    x = bestX_;
    return true;
}

}  // namespace search
