// The unbiased search's shared starts (see Population.h).
#include "tool/search/Population.h"

#include "tool/search/BestStore.h"

bool PopulationStarts::next(SearchRandom& random, Coordinates& x)
{
    if (given_.fetch_add(1) >= randomFirst_ && random.uniform() < bestShare_ && best_.copyCluster(x)) return true;
    x = randomCluster(n_, random);
    return true;
}
