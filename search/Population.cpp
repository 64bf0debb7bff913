// The unbiased search's shared starts (see Population.h).
#include "search/Population.h"

#include "search/BestStore.h"

namespace search {

// Hands out starts, counting them across walkers with one atomic counter.
bool PopulationStarts::next(SearchRandom& random, Positions& x)
{
    return nextNamed(random, x, nullptr);
}

bool PopulationStarts::nextNamed(SearchRandom& random, Positions& x, const char** origin)
{
    // The order of the tests matters: the first randomFirst_ calls stop at the counter and use no
    // draw for the choice.
    if (given_.fetch_add(1) >= randomFirst_ && random.uniform() < bestShare_ && best_.copyCluster(x)) {
        if (origin) *origin = "start:population";
        return true;
    }
    x = randomCluster(n_, random);
    if (origin) *origin = "start:random";
    return true;
}

}  // namespace search
