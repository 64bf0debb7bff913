#pragma once
// The table pass: records handed up and down the table of best clusters until no size
// improves.
//
// Why it exists: a range search spends its time on one size after another, and the
// record of N is only as good as the walk that made it. The records of N+1 and N-1 are
// clusters of almost the same structure (the best clusters of neighbouring sizes share
// their funnel), so when the search of N+1 found a better funnel than the search of N,
// N+1's record less one of its least-bound particles, relaxed, beats N's record; and
// N-1's record plus a particle at one of its best surface sites can beat it likewise.
// The walks try one such start each at the beginning; the pass tries several after all
// sizes were searched, when every neighbour holds its final record, and repeats, because
// one size improved can improve the next.
//
// The pass knows no files: the records come in as positions per size, a relaxation and
// a record function are injected (the command's record polishes and writes the table
// and the record file under the folder lock).

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "search/Coordinates.h"

namespace search {

// Where the record of a size came from.
enum class RecordSource { Search, NeighbourUp, NeighbourDown };

// "search", "neighbour up" (from the record of N+1), "neighbour down" (from N-1).
const char* recordSourceName(RecordSource source);

// One size's record: its positions (empty when none are known) and the table's energy
// (0 = no entry).
struct TableRecord {
    Positions x;
    double energy = 0.0;
};

struct TablePassSettings {
    int weakest = 3;      // least-bound particles of N+1's record, taken out one at a time
    int sites = 3;        // best growth sites of N-1's record, filled one at a time
    int maxRounds = 10;   // rounds over the range at most
};

// Relaxes x in place; returns its energy.
using PassRelax = std::function<double(Positions& x)>;
// Offers x (relaxed, of n particles; energy its relaxed energy) as the new record of n.
// True when recorded: x and energy then hold what was recorded (polished). False when
// not (the table held a better one, or it could not be written).
using PassRecord = std::function<bool(int n, Positions& x, double& energy)>;
// True when the pass must end now (time budget spent, Ctrl-C).
using PassStop = std::function<bool()>;

struct PassImprovement {
    int n = 0;
    double energy = 0.0;   // as recorded
    RecordSource source = RecordSource::NeighbourUp;
    int round = 0;         // 1 for the first
};

// Told of each record at once, right after record() wrote it (before the pass goes on),
// so a record is announced and logged even when the pass is ended before its last round.
using PassRecorded = std::function<void(const PassImprovement&)>;

struct TablePassResult {
    int rounds = 0;                              // rounds begun
    std::vector<PassImprovement> improvements;   // in the order they were recorded
    bool stopped = false;                        // ended by stop() with candidates left to try
};

// Rounds over the sizes first..last, in increasing order: each size gets the candidates
// of its neighbours' records (those in records; a size outside first..last is read, never
// changed), relaxed; the lowest is recorded when it beats the size's record by more
// than 1e-6, and then serves its own neighbours at once (recorded() hears of it first).
// Rounds repeat while one improved a size, up to maxRounds, and end early when stop()
// says so. records is kept up to date with what was recorded.
TablePassResult runTablePass(int first, int last, std::map<int, TableRecord>& records, const TablePassSettings& settings,
                             const PassRelax& relax, const PassRecord& record, const PassStop& stop = {},
                             const PassRecorded& recorded = {});

// The count best growth sites of x, at least 0.5 apart, best first: the points at
// distance 1 from three mutually close particles, one of them on the surface, scored
// by the pair energy a particle there would have with the whole cluster (the sites
// bestGrowthSite picks its best from). Fewer when x has fewer distinct sites.
std::vector<std::array<double, 3>> bestGrowthSites(const Positions& x, int count);

}  // namespace search
