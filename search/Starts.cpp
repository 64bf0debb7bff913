// The starts of the search's walkers (see Starts.h).
#include "search/Starts.h"

#include <algorithm>
#include <cmath>

#include "numerics/LjQuench.h"
#include "search/BestStore.h"
#include "search/LatticeCuts.h"

using numerics::kQuenchNearFirstFrom;
using numerics::LbfgsSettings;
using numerics::LjQuench;

namespace search {

// Supplies the walkers with starting clusters. The finite providers draw an index from an atomic
// counter, so two threads never get the same entry, and they return false once the index passes
// the end. The ranked families first relax and sort their shapes, once for all callers.
// RestartStarts and RandomStarts always deliver, so in a StartChain, which takes the first
// provider that says yes, whatever stands behind one of them is never reached.
bool RecordStarts::next(SearchRandom&, Positions& x)
{
    const std::size_t k = next_.fetch_add(1);
    if (k >= starts_.size()) return false;
    x = starts_[k];
    return true;
}

bool LatticeStarts::next(SearchRandom&, Positions& x)
{
    const std::size_t k = next_.fetch_add(1);
    if (k >= static_cast<std::size_t>(kCount)) return false;
    // fcc on an octahedral hole, a site and a tetrahedral hole; the icosahedron's
    // centre; the decahedral axis on a site, between two sites, and a third of the way.
    static const double a = 1.0 / std::sqrt(2.0);
    // Row k belongs to lattices[k] below, and both arrays must keep kCount entries in step: k = 2
    // is the fcc cut around the tetrahedral hole, k = 4 the first decahedral one.
    const double centres[kCount][3] = {{a, 0, 0}, {0, 0, 0}, {a / 2, a / 2, a / 2}, {0, 0, 0},
                                       {0, 0, 0}, {0, 0, 0.5257311121}, {0, 0, 0.35}};
    const Lattice lattices[kCount] = {Lattice::Fcc, Lattice::Fcc, Lattice::Fcc, Lattice::Icosahedral,
                                      Lattice::Decahedral, Lattice::Decahedral, Lattice::Decahedral};
    x = latticeCut(lattices[k], n_, centres[k]);
    return true;
}

namespace {

// Relaxes each start briefly (to a largest gradient component of tolerance) and keeps
// them lowest energy first, starts that relax to the same energy once.
void rankByQuickRelaxation(int n, std::vector<Positions> starts, double tolerance, std::vector<Positions>& ranked,
                           std::vector<double>& energies)
{
    struct Relaxed {
        double energy;
        Positions x;
    };
    std::vector<Relaxed> all;
    LjQuench quench;
    LbfgsSettings quick;
    quick.gradientTolerance = tolerance;
    for (Positions& x : starts) {
        Relaxed r{0.0, std::move(x)};
        const int n3 = static_cast<int>(r.x.values().size());
        r.energy = n >= kQuenchNearFirstFrom ? quench.relaxNearFirst(n3, r.x.data(), quick).energy
                                             : quench.relax(n3, r.x.data(), quick).energy;
        all.push_back(std::move(r));
    }
    // Besides the ranking, the sort brings equal energies next to each other, which the comparison
    // with only the last kept one below relies on.
    std::stable_sort(all.begin(), all.end(), [](const Relaxed& a, const Relaxed& b) { return a.energy < b.energy; });
    for (Relaxed& r : all) {
        // Measured from the last energy kept, not the last one seen: of three starts at E, E +
        // 0.8e-6 and E + 1.6e-6 the second is dropped and the third stays.
        if (!energies.empty() && std::fabs(r.energy - energies.back()) < 1e-6) continue;   // the same shape
        // Both lists grow together, so energies[i] belongs to ranked[i].
        energies.push_back(r.energy);
        ranked.push_back(std::move(r.x));
    }
}

// The next of the ranked starts into x, each once.
bool nextRanked(const std::vector<Positions>& starts, std::atomic<std::size_t>& next, Positions& x)
{
    const std::size_t k = next.fetch_add(1);
    if (k >= starts.size()) return false;
    x = starts[k];
    return true;
}

}  // namespace

// The work waits for the first call because shapes() is virtual and the derived family cannot be
// reached from the base constructor. Callers that arrive meanwhile block in call_once; afterwards
// nothing changes the lists, so they are read without a lock.
const std::vector<Positions>& RankedShapeStarts::ranked()
{
    std::call_once(once_, [this] { rankByQuickRelaxation(n_, shapes(), kQuickTolerance, ranked_, energies_); });
    return ranked_;
}

// The call to ranked() is what fills energies_; without it an early caller would see an empty
// list.
const std::vector<double>& RankedShapeStarts::rankedEnergies()
{
    ranked();
    return energies_;
}

// The counter runs over the distinct shapes, so fewer starts may come out than shapes() built.
bool RankedShapeStarts::next(SearchRandom&, Positions& x)
{
    return nextRanked(ranked(), next_, x);
}

std::vector<Positions> MotifStarts::shapes() const
{
    std::vector<Positions> shapes;
    const Motif motifs[] = {Motif::Mackay, Motif::AntiMackay, Motif::Ino, Motif::Marks, Motif::TruncatedOctahedron};
    // The two icosahedral motifs have one variant and the other three have two, which makes 2 + 3
    // * 2 = 8 shapes before ranking.
    for (Motif m : motifs)
        for (int variant = 0; variant < (m == Motif::Mackay || m == Motif::AntiMackay ? 1 : 2); ++variant)
            shapes.push_back(motifCluster(m, n_, variant));
    return shapes;
}

std::vector<Positions> TetrahedralStarts::shapes() const
{
    std::vector<Positions> packings;
    for (int variant = 0; variant < kCount; ++variant) packings.push_back(tetrahedralCluster(n_, variant));
    return packings;
}

bool RestartStarts::next(SearchRandom& random, Positions& x)
{
    return nextNamed(random, x, nullptr);
}

bool RestartStarts::nextNamed(SearchRandom& random, Positions& x, const char** origin)
{
    const char* kind = "start:random";
    const int choice = random.below(3);
    // When there is no best to copy, choice 0 falls through to the last branch, so until then a
    // random cluster comes up in two draws of three instead of one.
    if (choice == 0 && best_.copyCluster(x)) {
        kind = "start:best";
    } else if (choice == 1) {
        // The cast needs the Lattice enumerators to cover the values 0 to 2.
        const Lattice lattice = static_cast<Lattice>(random.below(3));
        // A braced list is evaluated from left to right, so the three draws go to x, y and z in a
        // fixed order and a seed gives the same centre again.
        const double centre[3] = {0.4 * random.symmetric(), 0.4 * random.symmetric(), 0.4 * random.symmetric()};
        x = latticeCut(lattice, n_, centre);
        kind = "start:lattice";
    } else {
        x = randomCluster(n_, random);
    }
    if (origin) *origin = kind;
    return true;
}

bool RandomStarts::next(SearchRandom& random, Positions& x)
{
    x = randomCluster(n_, random);
    return true;
}

// Takes ownership and returns the chain, so calls can be strung together. providers_ has no lock:
// the chain must be complete before walkers share it.
StartChain& StartChain::then(std::unique_ptr<StartProvider> provider)
{
    providers_.push_back(std::move(provider));
    return *this;
}

bool StartChain::next(SearchRandom& random, Positions& x)
{
    return nextNamed(random, x, nullptr);
}

// origin is handed through, so the log gets the name of the provider that delivered, not the
// chain's. Providers that have run out are asked again each time and are passed over.
bool StartChain::nextNamed(SearchRandom& random, Positions& x, const char** origin)
{
    for (const auto& p : providers_)
        if (p->nextNamed(random, x, origin)) return true;
    return false;
}

}  // namespace search
