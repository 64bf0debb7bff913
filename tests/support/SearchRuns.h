#pragma once
// One seeded run of a size's search for the search tests: the energies it recorded, in
// order, and its steps and quenches.

#include <utility>
#include <vector>

#include "tool/SearchEngine.h"

namespace testsupport {

struct SearchRun {
    std::vector<double> recorded;
    long steps = 0;
    long quenches = 0;
};

inline SearchRun runSearch(int n, const SearchSettings& settings, const SearchLimits& limits,
                           std::vector<Coordinates> starts)
{
    SearchRun r;
    SizeSearch search(n, settings, limits, std::move(starts), [&](Coordinates&, double e) {
        r.recorded.push_back(e);
        return e;
    });
    search.run();
    r.steps = search.steps();
    r.quenches = search.quenches();
    return r;
}

}  // namespace testsupport
