#pragma once
// The search of `clustertool search` as a function: basin hopping for new best clusters of
// a size or a range of sizes, every new best recorded in the table and its record file
// under the folder lock as it comes. With one walker and a seed it writes the same table
// lines and record files as `clustertool search ... -j 1 --seed S`.
//
// The search runs on threads of its own; the observer hears of it from those threads.
// It stops at its limits or once its stop token asks it to (every record it made kept).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clusterlab/StopToken.h"

namespace clusterlab {

// The sizes a search takes, the largest starting displacement and the most minima kept
// per size.
constexpr int kSmallestSearchSize = 2;
constexpr int kLargestSearchSize = 1612;
constexpr double kLargestSearchStep = 1.2;
constexpr int kMostKeptMinima = 1000;

struct SearchOptions {
    int first = 0, last = 0;             // the sizes, first..last (2..1612)
    double seconds = 0.0;                // wall-time budget of the whole run, 0 = none
    long steps = 0;                      // basin-hopping steps per size, 0 = none
    std::optional<double> target;        // stop the (single) size at this energy
    int walkers = 0;                     // per size; 0: one per core
    std::optional<std::uint64_t> seed;   // with one walker the run is repeatable
    std::string from;                    // also start from this cluster file
    std::string table = "TabPot.dat";    // records go beside it
    bool plain = false;                  // plain basin hopping (random starts and moves)
    bool unbiased = false;               // random starts only, with the unbiased moves
    double temperature = 0.8;            // kT of the Metropolis rule
    double step = 0.4;                   // starting largest displacement (at most 1.2)
    bool tablePass = true;               // a range ends with the table pass
    bool tablePassOnly = false;          // the table pass alone on the table's records
    bool campaign = false;               // a range's time by rounds (--campaign; needs seconds)
    std::string reference;               // a list of reference energies, or empty
    std::string log;                     // a JSON Lines log of the run, or empty
    int keep = 0;                        // lowest distinct minima written per size
    // The search stops once this asks it to. The program's token (the default) makes
    // the search catch the stop signals, as the command does; a token of the caller's
    // own leaves the signals alone.
    StopToken stop = programStopToken();
    // The words that started the run, written into the log's header (empty: none).
    std::vector<std::string> commandLine;
};

enum class SizeResult { Recorded, Kept, Failed, Skipped };
const char* sizeResultWord(SizeResult r);   // "recorded", "kept", "failed", "skipped"

struct SizeSummary {
    int n = 0;
    double best = 0.0;       // lowest energy found, 0 when none
    double table = 0.0;      // the table's entry at the end (0: none)
    SizeResult result = SizeResult::Skipped;
    long steps = 0;
    long quenches = 0;
    double seconds = 0.0;
    double secondsToBest = 0.0;   // of seconds, those until best was first reached
    int rounds = 0;          // with campaign: the rounds the size was searched in
};

// The live figures of the size being searched.
struct SizeStatus {
    int n = 0;
    long steps = 0;
    double quenchesPerSecond = 0.0;
    double best = 0.0;       // 0 when none yet
    double table = 0.0;
    double seconds = 0.0;
    // Where the run stands: the size's place in the range (1..count), the round of a
    // range searched in rounds (0: none), and the budget.
    int index = 1;
    int count = 1;
    int round = 0;
    double runSeconds = 0.0;      // since the run began
    double budgetSeconds = 0.0;   // the run's time budget, 0 = none
    long budgetSteps = 0;         // steps per size, 0 = none
    bool hasTarget = false;
    double target = 0.0;
    // When best was found, on the size's clock (seconds, steps), once there is one.
    bool improved = false;
    double improvedSeconds = 0.0;
    long improvedStep = 0;
};

// A round a campaign (SearchOptions::campaign) planned: the sizes in rising size, each
// with its seconds and why it was chosen ("first share", "no record", "pair rule",
// "table pass", "improved", "sweep", as the log writes them).
struct RoundShare {
    int n = 0;
    double seconds = 0.0;
    std::vector<std::string> reasons;
};
struct SearchRound {
    std::vector<RoundShare> shares;
    double seconds = 0.0;   // of all its shares
};

// What the search tells as it runs, from its own threads (an observer of several
// searches at once must tell them apart itself).
class SearchObserver {
public:
    virtual ~SearchObserver() = default;
    // About once a second while a size runs, when wanted.
    virtual bool wantsStatus() const { return false; }
    virtual void status(const SizeStatus&) {}
    // The size's search ended (after its last status()).
    virtual void sizeEnded(const SizeStatus&) {}
    // A new best of size n, once its record file and table line are written.
    virtual void recorded(int /*n*/, double /*energy*/, double /*previous*/, long /*steps*/, double /*seconds*/) {}
    // A record the table pass made; source "neighbour up" or "neighbour down".
    virtual void passRecorded(int /*n*/, double /*energy*/, const std::string& /*source*/) {}
    // A size that went below its reference energy (SearchOptions::reference).
    virtual void belowReference(int /*n*/, double /*energy*/, double /*reference*/) {}
    // One line of what went wrong (n = 0: the run as a whole), as the command prints it
    // after "clustertool search: " (and "N: " for a size).
    virtual void problem(int /*n*/, const std::string& /*what*/) {}
    // The summary of every size asked for, in order, after the run.
    virtual void summary(const SizeSummary&) {}
    // The table pass over first..last ended: its rounds, the records it made, its time.
    virtual void passEnded(int /*first*/, int /*last*/, int /*rounds*/, int /*records*/, double /*seconds*/) {}
    // The stop token ended the pass instead, in round `rounds` (0: before it began), by
    // `signal` when a stop signal set the program's token (0 otherwise).
    virtual void passStopped(int /*first*/, int /*last*/, int /*rounds*/, int /*records*/, double /*seconds*/,
                             int /*signal*/) {}
    // After the summaries, each size whose record came from the table pass, with its source.
    virtual void passSummary(int /*n*/, double /*energy*/, const std::string& /*source*/) {}
    // A campaign planned a round (1: the first share of every size), before it runs.
    virtual void roundPlanned(int /*round*/, const SearchRound&) {}
};

struct SearchResult {
    int status = 0;                      // the command's exit status (0, 1)
    std::vector<SizeSummary> sizes;      // every size asked for, in order
    std::vector<std::string> problems;   // the problem lines, as the command prints them
};

// Refuses options the command line would refuse: clusterlab::RequestError with its line
// (a value out of its range, then two options that exclude each other).
void checkSearchOptions(const SearchOptions& options);

// Runs the search. Options the command line would refuse raise clusterlab::RequestError
// with its line (checkSearchOptions); a table that cannot be read, a start file that does
// not fit and the like end the run at once with status 1 and the line in problems.
SearchResult search(const SearchOptions& options, SearchObserver* observer = nullptr);

// The summary's header and the line of one size under it, as the command prints them (a
// campaign's, withRounds, with the column rounds).
std::string summaryHeader(bool withRounds = false);
std::string summaryLine(const SizeSummary& s, bool withRounds = false);
// An energy as the summary and the status line show it: "%.6f", or "none" for 0 or more.
std::string formatEnergy(double e);

}  // namespace clusterlab
