#pragma once
// The neighbour check of clustertool records --check-neighbours (the face's
// Overview::checkNeighbours, include/clusterlab/Report.h): whether the record of a
// size is beaten by what its neighbours' records give, the short form of the search's
// table pass. For each size, the record of N+1 less each of its three least bound
// particles and the record of N-1 plus a particle at each of its three best growth sites
// are relaxed as the table pass relaxes them; the size is beaten when one of them comes
// out below its record by more than 1e-6. Nothing is recorded: the check only reads.

#include <vector>

#include "clusterlab/Report.h"
#include "report/Overview.h"

namespace clusterlab {
namespace detail {

// Fills the neighbour fields of the rows of sizes first..last (rows from
// report::overview, in rising size). The candidates come from the record files' positions
// of the rows beside them (a neighbour outside first..last serves as well); a neighbour
// whose file was not read gives none. The sizes are checked on up to `threads` threads,
// the largest first.
NeighbourCheckRun checkNeighbours(std::vector<report::Row>& rows, int first, int last, int threads);

}  // namespace detail
}  // namespace clusterlab
