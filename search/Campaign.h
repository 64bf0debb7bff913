#pragma once
// The search of a size or a range of sizes as a function (the campaign): what
// `clustertool search` and the library's face run. Before anything runs it checks the
// table, its folder lock, the start file, the reference energies and the log; then it
// searches one size after the other with all walkers on the size at hand, each size
// getting an equal share of the time that is left (a size that reaches its target early
// hands its time on to the sizes after it; without a time or step budget a range is
// searched in rounds of one minute per size until stopped). Every new best is recorded
// in the table and its record file as it comes, as the viewer records one. After the
// sizes of a range, the table pass hands records between neighbouring sizes
// (TablePass.h). A campaign (SearchOptions::campaign) spends a range's budget by rounds
// instead (RoundPlan.h). A reporter hears every line the search has to show.

#include "search/SearchOptions.h"

namespace search {

// Runs the search; returns the exit status: 0 when every size was searched and every
// new best recorded, 1 when the table, the folder lock, the start file or the log fails,
// a record fails, a size was skipped or a stop signal left the table pass undone.
int runSearch(const SearchOptions& options, SearchReporter& reporter);

}  // namespace search
