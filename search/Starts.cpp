// The starts of the search's walkers (see Starts.h).
#include "search/Starts.h"

#include <cmath>

#include "search/BestStore.h"
#include "search/LatticeCuts.h"

namespace search {

bool RecordStarts::next(SearchRandom&, Coordinates& x)
{
    const std::size_t k = next_.fetch_add(1);
    if (k >= starts_.size()) return false;
    x = starts_[k];
    return true;
}

bool LatticeStarts::next(SearchRandom&, Coordinates& x)
{
    const std::size_t k = next_.fetch_add(1);
    if (k >= static_cast<std::size_t>(kCount)) return false;
    // fcc on an octahedral hole, a site and a tetrahedral hole; the icosahedron's
    // centre; the decahedral axis on a site, between two sites, and a third of the way.
    static const double a = 1.0 / std::sqrt(2.0);
    const double centres[kCount][3] = {{a, 0, 0}, {0, 0, 0}, {a / 2, a / 2, a / 2}, {0, 0, 0},
                                       {0, 0, 0}, {0, 0, 0.5257311121}, {0, 0, 0.35}};
    const Lattice lattices[kCount] = {Lattice::Fcc, Lattice::Fcc, Lattice::Fcc, Lattice::Icosahedral,
                                      Lattice::Decahedral, Lattice::Decahedral, Lattice::Decahedral};
    x = latticeCut(lattices[k], n_, centres[k]);
    return true;
}

bool RestartStarts::next(SearchRandom& random, Coordinates& x)
{
    return nextNamed(random, x, nullptr);
}

bool RestartStarts::nextNamed(SearchRandom& random, Coordinates& x, const char** origin)
{
    const char* kind = "start:random";
    const int choice = random.below(3);
    if (choice == 0 && best_.copyCluster(x)) {
        kind = "start:best";
    } else if (choice == 1) {
        const Lattice lattice = static_cast<Lattice>(random.below(3));
        const double centre[3] = {0.4 * random.symmetric(), 0.4 * random.symmetric(), 0.4 * random.symmetric()};
        x = latticeCut(lattice, n_, centre);
        kind = "start:lattice";
    } else {
        x = randomCluster(n_, random);
    }
    if (origin) *origin = kind;
    return true;
}

bool RandomStarts::next(SearchRandom& random, Coordinates& x)
{
    x = randomCluster(n_, random);
    return true;
}

StartChain& StartChain::then(std::unique_ptr<StartProvider> provider)
{
    providers_.push_back(std::move(provider));
    return *this;
}

bool StartChain::next(SearchRandom& random, Coordinates& x)
{
    return nextNamed(random, x, nullptr);
}

bool StartChain::nextNamed(SearchRandom& random, Coordinates& x, const char** origin)
{
    for (const auto& p : providers_)
        if (p->nextNamed(random, x, origin)) return true;
    return false;
}

}  // namespace search
