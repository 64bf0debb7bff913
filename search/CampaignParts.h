#pragma once
// The steps of a campaign (Campaign.h), in the order runSearch takes them: the checks
// before anything runs, the starts of a size, one size searched by its walkers, what a
// size leaves besides its record, and the table pass on the table's records. Only the
// campaign's own files include this.

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/StopToken.h"
#include "search/SearchOptions.h"
#include "search/Coordinates.h"
#include "search/Engine.h"
#include "search/Log.h"
#include "search/MinimaKeeper.h"
#include "search/Record.h"
#include "search/TablePass.h"

namespace search {

// What the search starts from: the table's entries of the sizes and the start file.
struct SearchStart {
    RecordPlace place;
    SearchLog log;                 // open with --log
    double seconds = 0.0;          // steady clock at the run's start
    std::vector<double> entries;   // the table's entry of each size, first..last
    Positions from;                // empty without --from
    std::map<int, double> reference;   // --reference: the energies a size stops at
};

// What the search of a size came to, over every round of it: its summary's figures.
struct SizeOutcome {
    std::unique_ptr<MinimaKeeper> keeper;   // with --keep: kept over every round of the size
    double best = 0.0;
    std::atomic<double> table{0.0};   // written by the recording walker, shown by the status line
    bool recorded = false;
    bool failed = false;
    long steps = 0;
    long quenches = 0;
    double seconds = 0.0;
    double secondsToBest = 0.0;   // of seconds, those until best was first reached
    int rounds = 0;               // of a campaign: the rounds it was searched in
};

// Where a size's search stands in the run, for its status line.
struct RunPlace {
    int index = 1, count = 1;   // the size's place in the range
    int round = 0;              // the round of a range searched in rounds, 0: none
    double runStart = 0.0;      // steady seconds when the budget's clock started
    double budgetSeconds = 0.0;
    long budgetSteps = 0;
};

// How the table pass of a run ended.
struct PassEnd {
    bool ok = true;                 // every record it made was written
    bool stoppedBySignal = false;   // a stop signal ended it with candidates left to try
};

// Checks the table, its folder lock and the start file before anything runs; false after
// the reporter has the one line that says why.
bool prepareSearch(const SearchOptions& o, SearchReporter& reporter, SearchStart& start);

// The table's records of n: its own record file when it holds n particles.
bool recordOfSize(const RecordPlace& place, int n, Positions& x);

// The starts of size n tried before any lattice or random one.
std::vector<Positions> startsFor(const RecordPlace& place, int n, const Positions* from);

// One size searched by its walkers within limits, while a watcher passes an interrupt
// on to the walkers and refreshes the status line; every new best is recorded as it
// comes. The size's figures are added to out.
void searchSize(int n, const SearchSettings& s, const SearchLimits& limits, const SearchOptions& o,
                const RunPlace& at, SearchStart& start, SearchReporter& reporter, SizeOutcome& out);

// What the search leaves of a size besides its record: the minima file and the log's
// line, after each of its rounds; a file that cannot be written is one line.
void finishSize(int n, const SizeSummary& line, SearchStart& start, SearchReporter& reporter, const SizeOutcome& out);

// The summary line of a size; one that got no time or found nothing is skipped.
SizeSummary summaryOf(int n, const SizeOutcome& out);

// The table pass over first..last on the table's records of first-1..last+1 (the table
// read once under the folder lock), recording through the search's record path (polish,
// then the table and the record file under the folder lock). Stops at the deadline
// (steady seconds, 0 = none) or on a stop signal. Each record is announced and logged as
// soon as it is written, and kept as the last improvement of its size in latest.
PassEnd tablePassOnRecords(SearchStart& start, int first, int last, double deadline, const platform::StopToken& token,
                           SearchReporter& reporter,
                           std::map<int, PassImprovement>& latest);

}  // namespace search
