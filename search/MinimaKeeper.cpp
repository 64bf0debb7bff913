// The lowest distinct minima of a search (see MinimaKeeper.h).
#include "search/MinimaKeeper.h"

#include <algorithm>
#include <cmath>

namespace search {

// Keeps a bounded list of a search's lowest minima and drops repeats. An offer first meets the
// lock-free threshold, then is fingerprinted, and only then takes the lock to be matched, inserted
// or refused. The list stays sorted by energy, so its last entry is the one to evict.
MinimaKeeper::MinimaKeeper(int count) : count_(std::max(0, count))
{
    if (count_ == 0) threshold_ = -1e300;
}

// Three particles in a row at spacing 1 give 1, 1, 2; a triangle of side 1 gives 2, 2, 2.
std::vector<int> neighbourFingerprint(const Positions& positions)
{
    const std::vector<double>& x = positions.values();
    const std::size_t n = x.size() / 3;
    const double cut2 = MinimaKeeper::kNeighbourDistance * MinimaKeeper::kNeighbourDistance;
    std::vector<int> counts(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const double dx = x[3 * i] - x[3 * j], dy = x[3 * i + 1] - x[3 * j + 1], dz = x[3 * i + 2] - x[3 * j + 2];
            if (dx * dx + dy * dy + dz * dz < cut2) {
                ++counts[i];
                ++counts[j];
            }
        }
    std::sort(counts.begin(), counts.end());
    return counts;
}

void MinimaKeeper::offer(const Positions& x, double energy)
{
    // The threshold only ever falls, so a stale read lets too much through and loses nothing; the
    // list is checked again under the lock. The negated test also turns away NaN.
    if (!(energy < threshold_.load(std::memory_order_relaxed) + kSameEnergy)) return;
    // The fingerprint is worked out before the lock, so walkers do not wait on it.
    std::vector<int> print = neighbourFingerprint(x);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (std::fabs(it->energy - energy) <= kSameEnergy && it->fingerprint == print) {
            if (energy < it->energy) {
                it->energy = energy;
                it->x = x;
            }
            // A lowered energy can overtake its neighbours, and both back() and upper_bound below
            // rely on the order.
            std::sort(kept_.begin(), kept_.end(),
                      [](const KeptMinimum& a, const KeptMinimum& b) { return a.energy < b.energy; });
            return;
        }
    }
    if (static_cast<int>(kept_.size()) == count_) {
        if (!(energy < kept_.back().energy)) return;
        kept_.pop_back();
    }
    // With a count of 2 and -10, -9 kept, offering -9.5 drops -9, goes in after -10 and makes -9.5
    // the threshold.
    const auto at = std::upper_bound(kept_.begin(), kept_.end(), energy,
                                     [](double e, const KeptMinimum& m) { return e < m.energy; });
    kept_.insert(at, KeptMinimum{energy, x, std::move(print)});
    if (static_cast<int>(kept_.size()) == count_) threshold_ = kept_.back().energy;
}

std::vector<KeptMinimum> MinimaKeeper::minima() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return kept_;
}

}  // namespace search
