#pragma once
// clustertool search as a function a test can call: the options of the command line,
// and a reporter that receives every line the search shows (the status line of a size,
// each new best, each failure and the summary line of each size).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/StopToken.h"

struct SearchOptions {
    int first = 0, last = 0;          // the sizes searched, first..last
    double seconds = 0.0;             // wall-time budget of the whole run, 0 = none
    long steps = 0;                   // basin-hopping steps per size, 0 = none
    bool hasTarget = false;
    double target = 0.0;              // stop the (single) size at this energy
    int walkers = 0;                  // 0: one per core
    bool hasSeed = false;
    std::uint64_t seed = 0;
    std::string from;                 // a start file, or empty
    std::string table = "TabPot.dat";
    bool plain = false;
    bool unbiased = false;            // random starts only, with the unbiased moves
    double temperature = 0.8;         // kT of the Metropolis rule
    double step = 0.4;                // starting largest displacement of a coordinate
    bool noTablePass = false;         // a range without the table pass at its end
    bool tablePassOnly = false;       // the table pass alone on the table's records
    std::string reference;            // a list of reference energies, or empty
    std::string log;                  // the JSON Lines log of the run, or empty
    int keep = 0;                     // lowest distinct minima written per size, 0 = none
    // The search stops once this token asks it to; the program's token (set by the stop
    // signals, which the search then catches) unless the caller passes its own.
    const platform::StopToken* stop = &platform::programStopToken();
    std::vector<std::string> commandLine;   // the words that started the run, for the log's header
};

// What became of one size.
enum class SizeResult {
    Recorded,   // a new best was written to the table and its record file
    Kept,       // searched; the table's entry stays the best
    Failed,     // a new best could not be recorded
    Skipped,    // not reached: the time ran out or a stop came first, or nothing was found
};
const char* sizeResultWord(SizeResult r);   // "recorded", "kept", "failed", "skipped"

struct SizeSummary {
    int n = 0;
    double best = 0.0;     // lowest energy found, 0 when none
    double table = 0.0;    // the table's entry at the end (0: none)
    SizeResult result = SizeResult::Skipped;
    long steps = 0;
    long quenches = 0;
    double seconds = 0.0;
    double secondsToBest = 0.0;   // of seconds, those until best was first reached
};

// The live figures of the size being searched.
struct SizeStatus {
    int n = 0;
    long steps = 0;
    double quenchesPerSecond = 0.0;
    double best = 0.0;     // 0 when none yet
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

// The status line of a size, without its leading "\r" (one line):
//   38 (2 of 3)  9.3 s used, 20.7 s left  best -173.928427 at 2.1 s, step 1100
//   table -173.928427  2345 quenches/s  steps 1200  searched 3.1 s
// the size and its place in the range; the budget (the run's time, the size's steps) used
// and left, or the round, the target or "until Ctrl-C" when there is none; the best and
// when it was found on the size's clock; the table's entry, the quench rate, the steps and
// the size's time. With columns above 0 the least telling fields that do not fit in
// columns - 1 are left out (the size always stays), so the line never wraps and "\r"
// redraws it in place.
std::string statusLine(const SizeStatus& s, int columns = 0);

class SearchReporter {
public:
    virtual ~SearchReporter() = default;
    // Whether status() is wanted (about once a second while a size runs).
    virtual bool wantsStatus() const { return false; }
    virtual void status(const SizeStatus&) {}
    // The size's search ended (after its last status()).
    virtual void sizeEnded(const SizeStatus&) {}
    // A new best of size n, announced once its record file and table line are written.
    virtual void recorded(int n, double energy, double previous, long steps, double seconds) = 0;
    // One line of what went wrong or what else happened, without the command's prefix;
    // n is the size it concerns, 0 for the run as a whole.
    virtual void problem(int n, const std::string& what) = 0;
    // The summary of every size asked for, in order, after the run.
    virtual void summary(const SizeSummary& s) = 0;
    // The table pass: a record it made (announced as soon as it is written), the end of a pass, and
    // after the summaries each size whose record came from it, with its source
    // ("neighbour up": from the record of n+1, "neighbour down": from that of n-1).
    virtual void passRecorded(int /*n*/, double /*energy*/, const char* /*source*/) {}
    // A size that went below its reference energy (--reference): a new record.
    virtual void belowReference(int /*n*/, double /*energy*/, double /*reference*/) {}
    virtual void passEnded(int /*first*/, int /*last*/, int /*rounds*/, int /*records*/, double /*seconds*/) {}
    // The pass was ended by a stop signal (instead of passEnded): in round `rounds` with
    // `records` made, or before it began (rounds 0); the run's status is then 1.
    virtual void passStopped(int /*first*/, int /*last*/, int /*rounds*/, int /*records*/, double /*seconds*/,
                             int /*signal*/) {}
    virtual void passSummary(int /*n*/, double /*energy*/, const char* /*source*/) {}
};

// The summary's header line and the line of one size under it, columns aligned:
//     N            best           table  result       steps  quenches  seconds  to_best
//    38     -173.928427     -173.928427  recorded      2000      2007     3.14     0.52
// (an energy is "none" when there is none, and so is to_best, the seconds of the size's
// search until it first reached its best).
const char* summaryHeader();
std::string summaryLine(const SizeSummary& s);

// Runs the search; returns the exit status: 0 when every size was searched and every
// new best recorded, 1 when the table, the folder lock, the start file or the log fails,
// a record fails, a size was skipped or a stop signal left the table pass undone.
int runSearch(const SearchOptions& options, SearchReporter& reporter);

// The lines of the command: status lines on a terminal, else one line per new best on
// standard error; the summary on standard output.
class ConsoleSearchReporter : public SearchReporter {
public:
    explicit ConsoleSearchReporter(bool terminal) : terminal_(terminal) {}
    bool wantsStatus() const override { return terminal_; }
    void status(const SizeStatus& s) override;
    void sizeEnded(const SizeStatus& s) override;
    void recorded(int n, double energy, double previous, long steps, double seconds) override;
    void problem(int n, const std::string& what) override;
    void summary(const SizeSummary& s) override;
    void passRecorded(int n, double energy, const char* source) override;
    void belowReference(int n, double energy, double reference) override;
    void passEnded(int first, int last, int rounds, int records, double seconds) override;
    void passStopped(int first, int last, int rounds, int records, double seconds, int signal) override;
    void passSummary(int n, double energy, const char* source) override;

private:
    bool terminal_;
    bool statusShown_ = false;
    bool headerShown_ = false;
    std::size_t statusLength_ = 0;   // of the status line on the terminal now
};
