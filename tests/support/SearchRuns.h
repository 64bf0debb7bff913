#pragma once
// One seeded run of a size's search for the search tests: the energies it recorded, in
// order, and its steps and quenches.

#include <utility>
#include <vector>

#include "search/Engine.h"

namespace testsupport {

struct SearchRun {
    std::vector<double> recorded;
    long steps = 0;
    long quenches = 0;
};

inline SearchRun runSearch(int n, const search::SearchSettings& settings, const search::SearchLimits& limits,
                           std::vector<Positions> starts)
{
    SearchRun r;
    search::SizeSearch search(n, settings, limits, std::move(starts), [&](Positions&, double e) {
        r.recorded.push_back(e);
        return e;
    });
    search.run();
    r.steps = search.steps();
    r.quenches = search.quenches();
    return r;
}

}  // namespace testsupport
