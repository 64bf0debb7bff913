// Basin hopping for one cluster size (see Engine.h).
//
// The walk runs the parts of its assembly (Assemblies.h says which walk uses
// which part and why each is there):
//   start -> contain -> relax -> offer the minimum as a best
//   then per step: move -> contain -> relax -> accept or not -> adapt the step size,
//   and take a new start once the walk has stalled for longer than its patience.
// The container and the quench are parts too (Container.h, Quench.h): the walk holds no
// energy model and no container of its own.
#include "search/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "search/Container.h"
#include "search/Quench.h"

namespace search {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// The assembly settings ask for: plain basin hopping, the unbiased search or the full one.
AssemblyMaker assemblyOf(int n, const SearchSettings& s, std::vector<Positions> starts)
{
    return [n, s, starts = std::move(starts)](const BestStore& best) mutable {
        return s.plain      ? plainBasinHopping(n, s.temperature, s.step)
               : s.unbiased ? unbiasedSearch(n, s.temperature, s.step, s.walkers, best)
                            : fullSearch(n, s.temperature, s.step, std::move(starts), best);
    };
}

}  // namespace

SizeSearch::SizeSearch(int n, const SearchSettings& settings, const SearchLimits& limits,
                       std::vector<Positions> starts, StoreFunction store)
    : SizeSearch(assemblyOf(n, settings, std::move(starts)), n, settings, limits, std::move(store))
{
}

SizeSearch::SizeSearch(const AssemblyMaker& assemble, int n, const SearchSettings& settings,
                       const SearchLimits& limits, StoreFunction store)
    : n_(n), settings_(settings), limits_(limits), best_(std::move(store)), assembly_(assemble(best_))
{
}

bool SizeSearch::reachedTarget() const
{
    return limits_.hasTarget && bestEnergy() <= limits_.target + 1e-6;
}

double SizeSearch::elapsedSeconds() const
{
    // A status line may ask before the walkers' thread has begun: no time has passed
    // yet (the steady clock's own start is no start of ours).
    const double start = startTime_.load();
    if (start <= 0) return 0.0;
    const double end = endTime_.load();
    return (end > 0 ? end : steadySeconds()) - start;
}

long SizeSearch::steps() const
{
    const long s = steps_.load();
    return limits_.steps > 0 && s > limits_.steps ? limits_.steps : s;
}

bool SizeSearch::finished() const
{
    if (stopped_) return true;
    if (limits_.seconds > 0 && elapsedSeconds() >= limits_.seconds) return true;
    if (limits_.steps > 0 && steps_.load() >= limits_.steps) return true;
    return reachedTarget();
}

void SizeSearch::run()
{
    startTime_ = steadySeconds();
    const int w = std::max(1, settings_.walkers);
    if (w == 1) {
        walk(0);   // on this thread: the run is then exactly repeatable
    } else {
        std::vector<std::thread> threads;
        for (int k = 0; k < w; ++k) threads.emplace_back([this, k] { walk(k); });
        for (auto& t : threads) t.join();
    }
    endTime_ = steadySeconds();
}

void SizeSearch::walk(int walker)
{
    SearchRandom random(settings_.seed * 1000003ull + static_cast<std::uint64_t>(walker));
    WalkerParts parts = assembly_.walkerParts();
    StartProvider& starts = *assembly_.starts;
    Quench& quench = *parts.quench;
    const Container& container = *parts.container;

    Positions x, trial;
    double energy = 0.0;
    bool needStart = true;
    // What led to the minimum the walker is at, for the log of new bests.
    auto found = [&](const char* origin) {
        Finding how;
        how.walker = walker;
        how.step = steps();
        how.origin = origin;
        return how;
    };

    while (!finished()) {
        if (needStart) {
            const char* origin = "start";
            if (!starts.nextNamed(random, x, &origin)) break;   // every provider ran out
            container.contain(x);
            energy = quench.relaxStart(x);
            ++quenches_;
            if (keeper_) keeper_->offer(x, energy);
            best_.offer(x, energy, found(origin));
            parts.patience.begin(energy);
            needStart = false;
            continue;
        }
        // Claim a step first, so that with a step budget exactly that many are done.
        if (limits_.steps > 0 && steps_.fetch_add(1) >= limits_.steps) break;
        if (limits_.steps <= 0) ++steps_;

        trial = x;
        parts.move->apply(trial, random, parts.adaptation.size());
        container.contain(trial);
        const double e = quench.relax(trial);
        ++quenches_;
        if (keeper_) keeper_->offer(trial, e);
        const bool accept = parts.acceptance->accept(e, energy, random);
        if (accept) {
            x.swap(trial);
            energy = e;
            best_.offer(x, energy, found(parts.move->name()));
        }
        if (parts.patience.stalled(energy)) needStart = true;
        parts.adaptation.count(accept);
    }
}

double quenchCluster(Positions& x, double tolerance)
{
    LaneQuench quench(tolerance);
    return quench.relax(x);
}

}  // namespace search
