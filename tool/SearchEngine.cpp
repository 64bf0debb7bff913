// Basin hopping for one cluster size (see SearchEngine.h).
//
// Why each ingredient is there:
// - Random displacement of every particle (the classic basin-hopping move) with a step
//   adapted towards half the moves accepted: it explores the funnel the walker is in.
// - Growth move: the particle with the highest energy is taken away and put back at the
//   best growth site of the rest. Surface rearrangements are where plain basin hopping
//   spends most of its steps on the hard sizes (the fcc truncated octahedron of 38, the
//   decahedra of 75-77 and 102-104): one growth move repairs a surface defect that
//   random kicks find only by chance.
// - Starts from the table's neighbours (the record of N-1 plus a particle at its best
//   site, the record of N+1 less its weakest particle) and from the record of N itself:
//   the best clusters of neighbouring sizes share their structure, so these starts are
//   usually in the right funnel.
// - Starts cut from fcc, icosahedral and decahedral lattices around their symmetric
//   centres: each is the bottom of one of the three funnels an LJ cluster can have, and
//   basin hopping crosses between funnels very slowly (LJ38's fcc funnel against the
//   icosahedral one is the textbook case).
// - Restarts after a stint without improvement, alternately from the best so far, from
//   a lattice cut around a shifted centre and from a random cluster.
// - A spherical container, so no particle evaporates during a walk.
#include "tool/SearchEngine.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "numerics/Lbfgs.h"
#include "numerics/LjFastSweep.h"

namespace {

// Energies closer than this are the same minimum.
constexpr double kSameEnergy = 1e-7;
// Steps between adaptations of the step size, and the acceptance aimed at.
constexpr int kAdaptEvery = 25;
constexpr double kAcceptanceAim = 0.5;

// Quenches run on the lane-parallel sweep, which is faster than the fused one; a record
// is polished on the fused sweep and its energy recomputed as the viewer does.
struct Relaxer {
    LjFastScratch scratch;
    Lbfgs lbfgs;
    std::vector<double> g;
    LbfgsSettings settings;
    double relax(Coordinates& x)
    {
        const int n3 = static_cast<int>(x.size());
        LbfgsObjective objective = [&](const double* p, double* grad) {
            return LjFastEnergyGradient(n3, p, grad, scratch);
        };
        return lbfgs.minimise(n3, x.data(), g, objective, settings).energy;
    }
};

}  // namespace

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SizeSearch::SizeSearch(int n, const SearchSettings& settings, const SearchLimits& limits,
                       std::vector<Coordinates> starts, RecordFunction record)
    : n_(n), settings_(settings), limits_(limits), starts_(std::move(starts)), record_(std::move(record))
{
}

double SizeSearch::bestEnergy() const
{
    std::lock_guard<std::mutex> lock(bestMutex_);
    return best_;
}

Coordinates SizeSearch::bestCluster() const
{
    std::lock_guard<std::mutex> lock(bestMutex_);
    return bestX_;
}

bool SizeSearch::reachedTarget() const
{
    return limits_.hasTarget && bestEnergy() <= limits_.target + 1e-6;
}

double SizeSearch::elapsedSeconds() const
{
    const double end = endTime_.load();
    return (end > 0 ? end : steadySeconds()) - startTime_.load();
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

void SizeSearch::offerBest(Coordinates& x, double energy)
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
    Coordinates polished = x;
    const double kept = record_ ? record_(polished, energy) : energy;
    std::lock_guard<std::mutex> lock(bestMutex_);
    if (kept < best_) {
        best_ = kept;
        bestX_ = polished;
    }
}

bool SizeSearch::nextStart(SearchRandom& random, Coordinates& x)
{
    const std::size_t k = nextStart_.fetch_add(1);
    if (!settings_.plain && k < starts_.size()) {
        x = starts_[k];
        return true;
    }
    if (!settings_.plain && k < starts_.size() + 7) {
        // The symmetric centres of the three lattices: fcc on an octahedral hole, a site
        // and a tetrahedral hole; the icosahedron's centre; the decahedral axis on a site,
        // between two sites, and a third of the way.
        static const double a = 1.0 / std::sqrt(2.0);
        const double centres[7][3] = {{a, 0, 0}, {0, 0, 0}, {a / 2, a / 2, a / 2}, {0, 0, 0},
                                      {0, 0, 0}, {0, 0, 0.5257311121}, {0, 0, 0.35}};
        const Lattice lattices[7] = {Lattice::Fcc, Lattice::Fcc, Lattice::Fcc, Lattice::Icosahedral,
                                     Lattice::Decahedral, Lattice::Decahedral, Lattice::Decahedral};
        const std::size_t c = k - starts_.size();
        x = latticeCut(lattices[c], n_, centres[c]);
        return true;
    }
    const int choice = settings_.plain ? 2 : random.below(3);
    if (choice == 0) {
        std::lock_guard<std::mutex> lock(bestMutex_);
        if (!bestX_.empty()) {
            x = bestX_;
            return true;
        }
    }
    if (choice == 1) {
        const Lattice lattice = static_cast<Lattice>(random.below(3));
        const double centre[3] = {0.4 * random.symmetric(), 0.4 * random.symmetric(), 0.4 * random.symmetric()};
        x = latticeCut(lattice, n_, centre);
        return true;
    }
    x = randomCluster(n_, random);
    return true;
}

void SizeSearch::walk(int walker)
{
    SearchRandom random(settings_.seed * 1000003ull + static_cast<std::uint64_t>(walker));
    Relaxer relaxer;
    relaxer.settings.gradientTolerance = settings_.quenchTolerance;
    const double container = containerRadius(n_);
    // Plain basin hopping keeps its one walk; the full search restarts a stalled one.
    const long patience = settings_.plain ? (1L << 60) : std::max(100, 4 * n_);
    const bool growthMoves = !settings_.plain && n_ >= 6;

    Coordinates x, trial;
    double energy = 0.0, ownBest = 1e300;
    long sinceImproved = 0;
    int accepted = 0, tried = 0;
    double step = settings_.step;
    bool needStart = true;

    while (!finished()) {
        if (needStart) {
            nextStart(random, x);
            containParticles(x, container);
            energy = relaxer.relax(x);
            ++quenches_;
            offerBest(x, energy);
            ownBest = energy;
            sinceImproved = 0;
            needStart = false;
            continue;
        }
        // Claim a step first, so that with a step budget exactly that many are done.
        if (limits_.steps > 0 && steps_.fetch_add(1) >= limits_.steps) break;
        if (limits_.steps <= 0) ++steps_;

        trial = x;
        if (growthMoves && random.uniform() < 0.15) {
            const std::vector<double> e = particleEnergies(trial);
            int weakest = 0;
            for (int i = 1; i < n_; ++i)
                if (e[static_cast<std::size_t>(i)] > e[static_cast<std::size_t>(weakest)]) weakest = i;
            Coordinates rest = withoutParticle(trial, weakest);
            double site[3];
            bestGrowthSite(rest, site);
            rest.insert(rest.end(), site, site + 3);
            trial.swap(rest);
        } else {
            for (double& v : trial) v += step * random.symmetric();
        }
        containParticles(trial, container);
        const double e = relaxer.relax(trial);
        ++quenches_;
        ++tried;
        const bool accept = e <= energy || random.uniform() < std::exp(-(e - energy) / settings_.temperature);
        if (accept) {
            x.swap(trial);
            energy = e;
            ++accepted;
            offerBest(x, energy);
        }
        if (energy < ownBest - kSameEnergy) {
            ownBest = energy;
            sinceImproved = 0;
        } else if (++sinceImproved > patience) {
            needStart = true;
        }
        if (tried == kAdaptEvery) {
            step *= static_cast<double>(accepted) / tried > kAcceptanceAim ? 1.1 : 1.0 / 1.1;
            step = std::min(1.2, std::max(0.05, step));
            tried = accepted = 0;
        }
    }
}
